#pragma once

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
    Outcome Wait(std::chrono::milliseconds timeout);

private:
    std::mutex mutex_;
    std::condition_variable signalled_;
    CMsgPack* answer_;
    bool answered_ = false;
    bool aborted_ = false;
};

}  // namespace Common
