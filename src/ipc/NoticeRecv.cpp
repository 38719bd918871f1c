#include "ipc/NoticeRecv.h"

#include <thread>

#include "ipc/MsgPack.h"

namespace Common {

void CNoticeRecv::Answer(const CMsgPack& packet)
{
    std::lock_guard lock(mutex_);
    // A second answer with the same id must not change what the caller may be reading.
    if (answered_)
        return;
    answer_->CopyHeader(packet);
    answer_->SetPayload(packet.SharedPayload());
    answered_ = true;
    done_.store(true, std::memory_order_release);
    signalled_.notify_all();
}

void CNoticeRecv::Abort()
{
    std::lock_guard lock(mutex_);
    aborted_ = true;
    done_.store(true, std::memory_order_release);
    signalled_.notify_all();
}

CNoticeRecv::Outcome CNoticeRecv::Wait(std::chrono::milliseconds timeout)
{
    // Most answers come within tens of microseconds: watching for a moment (yielding the
    // processor) spares the sleep and the wake-up, which cost as much as the trip itself.
    const auto watchUntil = std::chrono::steady_clock::now() + kWatchTime;
    while (!done_.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < watchUntil)
        std::this_thread::yield();
    std::unique_lock lock(mutex_);
    signalled_.wait_for(lock, timeout, [this] { return answered_ || aborted_; });
    if (answered_)
        return Outcome::Answered;
    return aborted_ ? Outcome::Aborted : Outcome::TimedOut;
}

}  // namespace Common
