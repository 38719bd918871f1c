#include "plat/sys/ChildReaper.h"

#include <chrono>

namespace plat {

ChildReaper::~ChildReaper()
{
    watch_.Stop();
    std::lock_guard lock(mutex_);
    watchers_.clear();
}

void ChildReaper::Adopt(Process child, EndReport report)
{
    std::lock_guard lock(mutex_);
    watchers_.emplace_back([this, child = std::move(child), report = std::move(report)]() mutable {
        if (watch_.Wait(child.Id()) == ProcessWatch::Outcome::Stopped)
            return;
        // Ended, or not watchable: collecting it must not block a reaper that is going away.
        const auto exitCode = child.Wait(std::chrono::milliseconds::zero());
        if (exitCode && report)
            report(child.Id(), *exitCode);
    });
}

}  // namespace plat
