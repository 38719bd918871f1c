/*
 * Puts messages into a peer's shared queue under a three-second deadline. Open wraps
 * CSharedQueue::Open and keeps the name only for log lines. Each Put uses the wedged_ flag, shared
 * by all puts on this object, to choose between waiting for the queue's lock and trying it once.
 * Only a Sent or Full result clears the flag, because either one shows the lock was free.
 */
#include "ipc/MessageQueueSend.h"

#include <chrono>

#include "diag/LogWriter.h"
#include "ipc/SharedQueue.h"

namespace Common {
namespace {

// One deadline covers both the wait for room and, while the lock is not known to be stuck, the
// wait for the lock.
constexpr auto kPutTimeout = std::chrono::seconds(3);

}  // namespace

CMessageQueueSend::CMessageQueueSend(std::string name, std::unique_ptr<CSharedQueue> queue)
    : name_(std::move(name)), queue_(std::move(queue))
{
}

CMessageQueueSend::~CMessageQueueSend() = default;

plat::Result<std::shared_ptr<CMessageQueueSend>> CMessageQueueSend::Open(const std::string& name)
{
    auto queue = CSharedQueue::Open(name);
    if (!queue)
        return plat::Result<std::shared_ptr<CMessageQueueSend>>::Failure(queue.Error());
    return std::make_shared<CMessageQueueSend>(name, std::move(*queue));
}

bool CMessageQueueSend::Put(const std::uint8_t* data, std::size_t size)
{
    const auto now = CSharedQueue::Clock::now();
    const auto deadline = now + kPutTimeout;
    // A lock that stayed held through a whole deadline is tried once, not waited for.
    switch (queue_->Put(data, size, deadline, wedged_ ? now : deadline)) {
    case CSharedQueue::PutResult::Sent:
        wedged_ = false;
        return true;
    case CSharedQueue::PutResult::LockTaken:
        // exchange logs only the first LockTaken in a row; later ones fail without a log line
        // until a Sent or Full clears the flag.
        if (!wedged_.exchange(true))
            WriteError(GetLogWriter(), "put into queue %s: its lock stays taken", name_.c_str());
        return false;
    case CSharedQueue::PutResult::Full:
        wedged_ = false;
        WriteError(GetLogWriter(), "put into queue %s: no room for 3 seconds", name_.c_str());
        return false;
    // A plain failure says nothing about the lock, so wedged_ keeps its value.
    case CSharedQueue::PutResult::Failed:
        WriteError(GetLogWriter(), "put into queue %s failed", name_.c_str());
        return false;
    }
    // Reached only when the result matches none of the cases above.
    return false;
}

}  // namespace Common
