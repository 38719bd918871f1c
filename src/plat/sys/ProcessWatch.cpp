#include "plat/sys/ProcessWatch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace plat {

ProcessWatch::ProcessWatch() : stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ProcessWatch::~ProcessWatch()
{
    if (stopFd_ >= 0)
        ::close(stopFd_);
}

ProcessWatch::Outcome ProcessWatch::Wait(int pid) const
{
    if (stopFd_ < 0 || pid <= 0)
        return Outcome::Failed;
    // glibc's <sys/pidfd.h> does not compile as C++, so the system call is made directly.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0)
        return Outcome::Failed;
    pollfd fds[2] = {{pidFd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    Outcome outcome = Outcome::Failed;
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            break;
        // A stop wins over an exit seen in the same wake-up: the watcher is going away.
        if (fds[1].revents != 0) {
            outcome = Outcome::Stopped;
            break;
        }
        if (fds[0].revents != 0) {
            outcome = Outcome::Exited;
            break;
        }
    }
    ::close(pidFd);
    return outcome;
}

void ProcessWatch::Stop()
{
    // The counter is never read back, so the descriptor stays readable for every poller.
    const std::uint64_t one = 1;
    if (stopFd_ >= 0)
        [[maybe_unused]] auto written = ::write(stopFd_, &one, sizeof one);
}

}  // namespace plat
