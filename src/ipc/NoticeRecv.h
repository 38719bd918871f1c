#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace Common {

class CMsgPack;

// One request waiting for its answer from `destination`: answered and aborted are
// manual-reset signals, and the answer is written into the caller's packet.
class CNoticeRecv {
public:
    enum class Outcome { Answered, Aborted, TimedOut };

    CNoticeRecv(std::uint32_t destination, CMsgPack* answer) : destination_(destination), answer_(answer) {}

    // The peer the request went to: only that peer's end releases the waiter.
    std::uint32_t Destination() const { return destination_; }

    // Copies the header and shares the payload of `packet` into the caller's answer.
    void Answer(const CMsgPack& packet);
    // The peer is gone: the waiter gives up at once.
    void Abort();
    // Watches for the answer for a moment before it sleeps.
    Outcome Wait(std::chrono::milliseconds timeout);

private:
    static constexpr std::chrono::microseconds kWatchTime {50};

    const std::uint32_t destination_;
    std::mutex mutex_;
    std::condition_variable signalled_;
    CMsgPack* answer_;
    bool answered_ = false;
    bool aborted_ = false;
    // Answered or aborted, readable without the lock.
    std::atomic<bool> done_ {false};
};

}  // namespace Common
