#pragma once

#include <chrono>
#include <string>

#include "plat/sys/Result.h"

namespace plat {

// A named auto-reset event between processes of one user: the POSIX semaphore
// "/talven.<uid>." + name ("/" and "\" become "_"), mode 0600, starting unset. Set posts
// only while the value is 0, so several sets before a wait wake one waiter once.
class NamedEvent {
public:
    enum class WaitResult { Signalled, TimedOut, Failed };
    static constexpr std::chrono::milliseconds kInfinite {-1};

    // Opens the event of `name`, creating it unset when it does not exist. Refuses a
    // semaphore of that name that belongs to another user.
    static Result<NamedEvent> OpenOrCreate(const std::string& name);
    // Removes the name; holders keep their semaphore until they close it.
    static void Remove(const std::string& name);
    // The semaphore's name for `name`: "/talven.<uid>.<flat name>".
    static std::string SemaphoreName(const std::string& name);

    NamedEvent(NamedEvent&& other) noexcept;
    NamedEvent& operator=(NamedEvent&& other) noexcept;
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;
    ~NamedEvent();

    Status Set();
    // Waits until the event is set, which resets it; kInfinite waits without a limit.
    WaitResult Wait(std::chrono::milliseconds timeout = kInfinite);

private:
    explicit NamedEvent(void* semaphore) : semaphore_(semaphore) {}
    void Close();

    void* semaphore_ = nullptr;  // sem_t*, kept opaque so that callers need no POSIX header
};

}  // namespace plat
