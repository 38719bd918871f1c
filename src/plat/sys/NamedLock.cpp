/*
 * Maps each lock name to a file in the runtime folder and counts an exclusive flock on an open
 * descriptor of that file as holding the lock. Open only makes the descriptor, and the three
 * acquire methods take the lock, retrying flock when a signal interrupts it. held_ records whether
 * this object has the lock; Release, Close and the move operations keep it in step with fd_, so a
 * moved-from object holds nothing.
 */
#include "plat/sys/NamedLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "plat/sys/RuntimeFolder.h"

namespace plat {

Result<std::string> NamedLock::PathFor(const std::string& name)
{
    auto folder = RuntimeFolder();
    if (!folder)
        return folder;
    if (name.empty())
        return Result<std::string>::Failure("a lock needs a name");
    return *folder + FlatObjectName(name) + ".lock";
}

Result<NamedLock> NamedLock::Open(const std::string& name)
{
    auto path = PathFor(name);
    if (!path)
        return Result<NamedLock>::Failure(path.Error());
    // O_NOFOLLOW: the folder is private, but a planted link must still not be followed.
    const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return Result<NamedLock>::Failure("cannot open " + *path + ": " + std::strerror(errno));
    return NamedLock(fd);
}

bool NamedLock::Exists(const std::string& name)
{
    auto probe = Open(name);
    // A fresh descriptor is a holder of its own, so the probe fails against a lock held through
    // any other descriptor, even one in this process. A lock the probe did take goes when the
    // probe is destroyed.
    return probe && !probe->TryAcquire();
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), held_(std::exchange(other.held_, false))
{
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        held_ = std::exchange(other.held_, false);
    }
    return *this;
}

NamedLock::~NamedLock()
{
    Close();
}

bool NamedLock::TryAcquire()
{
    if (held_)
        return true;
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    held_ = rc == 0;
    return held_;
}

bool NamedLock::TryAcquireFor(std::chrono::milliseconds timeout)
{
    // flock() has no time limit of its own; a lock held for long is polled.
    constexpr std::chrono::milliseconds kPollInterval {10};
    // TryAcquire runs before the deadline check, so a zero or negative timeout still tries once,
    // and 50 ms gives about five tries 10 ms apart.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!TryAcquire()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

Status NamedLock::Acquire()
{
    if (held_)
        return {};
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0)
        return Status::Failure(std::string("flock: ") + std::strerror(errno));
    held_ = true;
    return {};
}

void NamedLock::Release()
{
    if (held_)
        ::flock(fd_, LOCK_UN);
    held_ = false;
}

void NamedLock::Close()
{
    // Closing the descriptor drops its flock as well, hence held_ is cleared with it.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    held_ = false;
}

}  // namespace plat
