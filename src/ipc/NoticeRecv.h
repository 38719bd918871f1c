#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace Common {

class CMsgPack;

// One request waiting for its answer: answered and aborted are manual-reset signals, and
// the answer is written into the caller's packet.
class CNoticeRecv {
public:
    enum class Outcome { Answered, Aborted, TimedOut };

    explicit CNoticeRecv(CMsgPack* answer) : answer_(answer) {}

    // Copies the header and shares the payload of `packet` into the caller's answer.
    void Answer(const CMsgPack& packet);
    // The peer is gone: the waiter gives up at once.
    void Abort();
    // Watches for the answer for a moment before it sleeps.
    Outcome Wait(std::chrono::milliseconds timeout);

private:
    static constexpr std::chrono::microseconds kWatchTime {50};

    std::mutex mutex_;
    std::condition_variable signalled_;
    CMsgPack* answer_;
    bool answered_ = false;
    bool aborted_ = false;
    // Answered or aborted, readable without the lock.
    std::atomic<bool> done_ {false};
};

}  // namespace Common
