#pragma once

#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "plat/sys/Process.h"
#include "plat/sys/ProcessWatch.h"

namespace plat {

// Collects the children that end while the program runs, so that none stays a zombie: each
// adopted child is watched on a thread of its own until it ends or the reaper goes away.
class ChildReaper {
public:
    // Told the child's id and exit code (128 + the signal number when a signal ended it).
    using EndReport = std::function<void(int pid, int exitCode)>;

    ChildReaper() = default;
    ChildReaper(const ChildReaper&) = delete;
    ChildReaper& operator=(const ChildReaper&) = delete;
    // Stops watching; children still running are left running.
    ~ChildReaper();

    void Adopt(Process child, EndReport report = {});

private:
    ProcessWatch watch_;
    std::mutex mutex_;
    std::vector<std::jthread> watchers_;
};

}  // namespace plat
