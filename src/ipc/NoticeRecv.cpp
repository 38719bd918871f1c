#include "ipc/NoticeRecv.h"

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
    signalled_.notify_all();
}

void CNoticeRecv::Abort()
{
    std::lock_guard lock(mutex_);
    aborted_ = true;
    signalled_.notify_all();
}

CNoticeRecv::Outcome CNoticeRecv::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(mutex_);
    signalled_.wait_for(lock, timeout, [this] { return answered_ || aborted_; });
    if (answered_)
        return Outcome::Answered;
    return aborted_ ? Outcome::Aborted : Outcome::TimedOut;
}

}  // namespace Common
