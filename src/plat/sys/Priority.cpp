/*
 * Maps the six priority steps to nice values and applies one to every thread listed under
 * /proc/self/task. SetProcessPriority first checks the target against each thread's current nice
 * value and against LowestPermittedNice, which reads CAP_SYS_NICE from /proc/self/status and
 * otherwise RLIMIT_NICE. Only then does it call setpriority thread by thread.
 */
#include "plat/sys/Priority.h"

#include <dirent.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace plat {
namespace {

constexpr std::array<int, kPriorityStepCount> kNiceValues{19, 10, 0, -5, -10, -20};
constexpr int kHighestNice = -20;
constexpr int kNoLowering = 20;

std::vector<pid_t> ThreadIds()
{
    // Each entry of /proc/self/task is named by a thread id; "." and ".." parse to 0 and are
    // skipped.
    std::vector<pid_t> ids;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks)) {
            if (const int id = std::atoi(entry->d_name); id > 0)
                ids.push_back(id);
        }
        ::closedir(tasks);
    }
    // When the folder cannot be read, the calling thread is still covered.
    if (ids.empty())
        ids.push_back(::gettid());
    return ids;
}

bool HasEffectiveCapability(int capability)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("CapEff:", 0) == 0)
            return (std::strtoull(line.c_str() + 7, nullptr, 16) >> capability) & 1U;
    }
    return false;
}

// The thread's nice value; false when the thread has gone.
bool NiceOf(pid_t thread, int& nice)
{
    errno = 0;
    nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    // getpriority may return -1 as a real nice value, so errno, cleared above, tells a failure
    // apart.
    return !(nice == -1 && errno != 0);
}

}  // namespace

int NiceValueOfStep(int step)
{
    return kNiceValues.at(static_cast<std::size_t>(step));
}

int LowestPermittedNice()
{
    if (HasEffectiveCapability(CAP_SYS_NICE))
        return kHighestNice;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NICE, &limit) != 0)
        return kNoLowering;
    if (limit.rlim_cur == RLIM_INFINITY)
        return kHighestNice;
    // The limit is 20 − the lowest nice value allowed (so 0 and 1 allow no lowering at all).
    const auto reach = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 40));
    // A limit of 30 gives 20 − 30 = −10; limits above 40 are capped, so the result stays within
    // −20 .. 20.
    return std::clamp(20 - reach, kHighestNice, kNoLowering);
}

PriorityResult SetProcessPriority(int step)
{
    if (step < 0 || step >= kPriorityStepCount)
        return PriorityResult::kFailed;
    const int target = NiceValueOfStep(step);
    const std::vector<pid_t> threads = ThreadIds();
    const int lowest = LowestPermittedNice();
    for (const pid_t thread : threads) {
        int nice = 0;
        // Only a value below a thread's current one is checked against the limit; a thread whose
        // nice value cannot be read is passed over.
        if (NiceOf(thread, nice) && target < nice && target < lowest)
            return PriorityResult::kNotPermitted;
    }
    for (const pid_t thread : threads) {
        // ESRCH means the thread ended between listing and setting, which is no failure.
        if (::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), target) == 0 || errno == ESRCH)
            continue;
        return errno == EACCES || errno == EPERM ? PriorityResult::kNotPermitted : PriorityResult::kFailed;
    }
    return PriorityResult::kApplied;
}

int GetProcessNice()
{
    int nice = 0;
    return NiceOf(::gettid(), nice) ? nice : 0;
}

}  // namespace plat
