/*
 * A quit signal sets an atomic flag and writes one byte into a non-blocking pipe, so loops polling
 * the read end wake up while others check QuitRequested.
 */
#include "plat/sys/QuitRequest.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace plat {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");
int requestPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    requested.store(true);
    if (requestPipe[1] >= 0) {
        // errno is saved so that the interrupted code never sees it changed by write.
        const int saved = errno;
        const char byte = 1;
        // With the pipe full, the write fails at once instead of blocking, and the flag is set
        // anyway.
        [[maybe_unused]] const ssize_t written = ::write(requestPipe[1], &byte, 1);
        errno = saved;
    }
}

}  // namespace

void CatchQuitSignals()
{
    if (requestPipe[0] >= 0 || ::pipe2(requestPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool QuitRequested() noexcept { return requested.load(); }

int QuitRequestDescriptor() noexcept { return requestPipe[0]; }

}  // namespace plat
