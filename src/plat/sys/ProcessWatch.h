#pragma once

#include "plat/sys/Result.h"

namespace plat {

// Waits for other processes to end, for as long as nobody stops the watch. One object
// serves any number of waiting threads: Stop() releases all of them, now and later.
class ProcessWatch {
public:
    enum class Outcome { Exited, Stopped, Failed };

    ProcessWatch();
    ProcessWatch(const ProcessWatch&) = delete;
    ProcessWatch& operator=(const ProcessWatch&) = delete;
    ~ProcessWatch();

    // Blocks without a time-out until process `pid` ends or Stop() is called. A process
    // that cannot be opened (gone already, or never there) gives Failed.
    Outcome Wait(int pid) const;
    // Manual-reset: once stopped, every Wait returns Stopped at once.
    void Stop();

private:
    int stopFd_ = -1;
};

}  // namespace plat
