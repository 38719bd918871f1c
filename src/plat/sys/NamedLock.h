#pragma once

#include <chrono>
#include <string>

#include "plat/sys/Result.h"

namespace plat {

// A named mutex between processes of one user: the file <runtime folder><name>.lock held
// with flock(). Someone "has" the lock while a non-blocking flock by anyone else fails; the
// file's existence means nothing. The kernel releases it when its holder dies, and the
// descriptor is close-on-exec, so children never inherit it.
class NamedLock {
public:
    // Opens (creating when missing) the lock file of `name`; the lock is not taken yet.
    static Result<NamedLock> Open(const std::string& name);
    // True when another holder (another process, or another NamedLock of this one) has
    // the lock named `name`. False also when the lock file cannot be made.
    static bool Exists(const std::string& name);
    // The lock file's path for `name`.
    static Result<std::string> PathFor(const std::string& name);

    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&& other) noexcept;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;
    ~NamedLock();

    // Takes the lock if nobody has it; false when someone else does.
    [[nodiscard]] bool TryAcquire();
    // Takes the lock, waiting up to `timeout` for its holder to let go; false when it did not.
    [[nodiscard]] bool TryAcquireFor(std::chrono::milliseconds timeout);
    // Waits until the lock is free and takes it.
    Status Acquire();
    void Release();
    bool Held() const { return held_; }

private:
    explicit NamedLock(int fd) : fd_(fd) {}
    void Close();

    int fd_ = -1;
    bool held_ = false;
};

}  // namespace plat
