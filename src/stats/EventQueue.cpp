/*
 * A mutex-guarded deque with a condition variable. TryPut adds an entry and wakes the sender, and
 * Take waits and marks one entry as held. Requeue or Release then ends the hold. The held entry
 * counts against the capacity.
 */
#include "stats/EventQueue.h"

namespace Common {

bool CEventQueue::TryPut(std::string address)
{
    {
        std::lock_guard lock(mutex_);
        // With capacity 3, two queued entries and one held entry make the queue full.
        if (entries_.size() + (held_ ? 1 : 0) >= capacity_)
            return false;
        entries_.push_back(std::move(address));
    }
    queued_.notify_one();
    return true;
}

std::optional<std::string> CEventQueue::Take(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    // Returns false only when a stop was requested while the deque was still empty.
    if (!queued_.wait(lock, stop, [this] { return !entries_.empty(); }))
        return std::nullopt;
    std::string front = std::move(entries_.front());
    entries_.pop_front();
    held_ = true;
    return front;
}

void CEventQueue::Requeue(std::string address)
{
    {
        std::lock_guard lock(mutex_);
        // No capacity check: the held place is handed back to this entry.
        entries_.push_back(std::move(address));
        held_ = false;
    }
    queued_.notify_one();
}

void CEventQueue::Release()
{
    std::lock_guard lock(mutex_);
    held_ = false;
}

}  // namespace Common
