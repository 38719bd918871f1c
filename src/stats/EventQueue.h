#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace Common {

// The bounded first-in-first-out queue of event addresses between the reporting threads
// and the one sending thread. The entry the sender holds keeps its place until the sender
// releases it or puts it back, so putting back never waits and the bound always holds.
class CEventQueue {
public:
    explicit CEventQueue(std::size_t capacity) : capacity_(capacity) {}

    // Appends at the back; false (and the entry is dropped) when every place is taken.
    // Reporting never waits: a full queue must not stall the thread that reports.
    bool TryPut(std::string address);
    // Waits for the front entry and holds it; nothing when a stop was requested.
    std::optional<std::string> Take(std::stop_token stop);
    // Puts the held entry at the back, behind everything queued meanwhile.
    void Requeue(std::string address);
    // Gives up the held entry's place.
    void Release();

private:
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::string> entries_;
    bool held_ = false;
};

}  // namespace Common
