/*
 * Gives processes of one user a named auto-reset event built on a POSIX named semaphore.
 * OpenOrCreate derives the semaphore name from the effective user id and the caller's name, opens
 * or creates it, then checks its backing object with IsPrivateSharedObject. Set posts only when
 * the count is 0, so repeated sets before a wait do not stack, and Wait takes the count back.
 * Remove unlinks the name, while Close, called from the destructor and move assignment, drops only
 * this process's handle.
 */
#include "plat/sys/NamedEvent.h"

#include <fcntl.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

#include "plat/sys/RuntimeFolder.h"
#include "plat/sys/UserIdentity.h"

namespace plat {
namespace {

sem_t* AsSemaphore(void* semaphore)
{
    return static_cast<sem_t*>(semaphore);
}

timespec DeadlineAfter(std::chrono::milliseconds timeout)
{
    // sem_timedwait measures against CLOCK_REALTIME.
    timespec deadline {};
    ::clock_gettime(CLOCK_REALTIME, &deadline);
    // Example: 1500 ms at 700000000 ns adds 1 s and 500000000 ns; the sum of 1200000000 ns carries
    // into one more second, leaving 200000000.
    const auto count = timeout.count();
    deadline.tv_sec += static_cast<time_t>(count / 1000);
    deadline.tv_nsec += static_cast<long>(count % 1000) * 1000000L;
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    return deadline;
}

}  // namespace

std::string NamedEvent::SemaphoreName(const std::string& name)
{
    // The effective user id in the name keeps different users' events apart.
    return "/talven." + std::to_string(::geteuid()) + "." + FlatObjectName(name);
}

Result<NamedEvent> NamedEvent::OpenOrCreate(const std::string& name)
{
    const std::string semaphoreName = SemaphoreName(name);
    // Linux keeps semaphores as /dev/shm/sem.<name>, whose name may have 255 bytes.
    if (name.empty() || semaphoreName.size() > 251)
        return Result<NamedEvent>::Failure("unusable event name \"" + name + "\"");
    // Created with count 0, a new event starts unset; mode 0600 applies only when this call
    // creates it.
    sem_t* semaphore = ::sem_open(semaphoreName.c_str(), O_CREAT, 0600, 0);
    if (semaphore == SEM_FAILED) {
        return Result<NamedEvent>::Failure("cannot open event " + semaphoreName + ": " +
                                           std::strerror(errno));
    }
    // Wrapping the handle first lets its destructor close the semaphore when the ownership check
    // below fails.
    NamedEvent event(semaphore);
    if (!IsPrivateSharedObject("sem." + semaphoreName.substr(1)))
        return Result<NamedEvent>::Failure("event " + semaphoreName + " is not the user's own, or others may use it");
    return event;
}

void NamedEvent::Remove(const std::string& name)
{
    ::sem_unlink(SemaphoreName(name).c_str());
}

NamedEvent::NamedEvent(NamedEvent&& other) noexcept
    : semaphore_(std::exchange(other.semaphore_, nullptr))
{
}

NamedEvent& NamedEvent::operator=(NamedEvent&& other) noexcept
{
    if (this != &other) {
        Close();
        semaphore_ = std::exchange(other.semaphore_, nullptr);
    }
    return *this;
}

NamedEvent::~NamedEvent()
{
    Close();
}

Status NamedEvent::Set()
{
    int value = 0;
    if (::sem_getvalue(AsSemaphore(semaphore_), &value) != 0)
        return Status::Failure(std::string("sem_getvalue: ") + std::strerror(errno));
    // An auto-reset event is either set or not: a second set before the wait adds nothing.
    if (value == 0 && ::sem_post(AsSemaphore(semaphore_)) != 0)
        return Status::Failure(std::string("sem_post: ") + std::strerror(errno));
    return {};
}

NamedEvent::WaitResult NamedEvent::Wait(std::chrono::milliseconds timeout)
{
    sem_t* semaphore = AsSemaphore(semaphore_);
    // A negative timeout waits without limit.
    if (timeout < std::chrono::milliseconds::zero()) {
        int rc;
        do {
            rc = ::sem_wait(semaphore);
        } while (rc != 0 && errno == EINTR);
        return rc == 0 ? WaitResult::Signalled : WaitResult::Failed;
    }
    // The deadline is absolute, so retries after EINTR keep the original limit rather than
    // restarting it.
    const timespec deadline = DeadlineAfter(timeout);
    int rc;
    do {
        rc = ::sem_timedwait(semaphore, &deadline);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return WaitResult::Signalled;
    return errno == ETIMEDOUT ? WaitResult::TimedOut : WaitResult::Failed;
}

void NamedEvent::Close()
{
    // Set and Wait use the handle without a null check, so they need an event that is neither
    // closed nor moved from.
    if (semaphore_)
        ::sem_close(AsSemaphore(semaphore_));
    semaphore_ = nullptr;
}

}  // namespace plat
