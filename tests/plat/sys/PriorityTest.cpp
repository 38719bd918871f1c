/*
 * Tests how six priority steps map to nice values, and SetProcessPriority, which applies a step to
 * every thread of the process, both existing ones and ones made later. GetProcessNice reads the
 * current value and LowestPermittedNice tells how low the process may go. The test that moves
 * freely between steps skips unless the process may reach nice -20. The tests about refusals fork
 * a child that drops root and sets RLIMIT_NICE; the child tries a list of steps and writes each
 * outcome through a pipe for the parent to compare.
 */
#include "plat/sys/Priority.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::PriorityResult;

// The usual uid and gid of the nobody account on Linux.
constexpr int kNobody = 65534;

// On Linux nice is per thread, and getpriority with PRIO_PROCESS and a thread id reads just that
// thread's value.
int NiceOfThread(pid_t thread)
{
    return ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
}

// A thread that waits until the test is done, so that its nice value can be read.
class WaitingThread {
public:
    // The constructor spins until the new thread has stored its id, so Id() is never 0 once
    // construction ends.
    WaitingThread()
        : thread_([this] {
              id_ = ::gettid();
              while (!done_)
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
          })
    {
        while (id_ == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Setting done_ ends the thread's polling loop, so the join returns promptly.
    ~WaitingThread()
    {
        done_ = true;
        thread_.join();
    }
    pid_t Id() const { return id_; }

private:
    // The thread writes this itself through gettid; 0 means not started yet.
    std::atomic<pid_t> id_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(Priority, StepsAreNiceValuesFromLowestToHighest)
{
    // Step 0 is the lowest priority at nice 19 and step 5 the highest at nice -20.
    const int expected[] = {19, 10, 0, -5, -10, -20};
    for (int step = 0; step < plat::kPriorityStepCount; ++step)
        EXPECT_EQ(plat::NiceValueOfStep(step), expected[step]) << step;
    const int before = plat::GetProcessNice();
    // Steps outside 0 to 5 fail and leave the nice value unchanged.
    EXPECT_EQ(plat::SetProcessPriority(-1), PriorityResult::kFailed);
    EXPECT_EQ(plat::SetProcessPriority(6), PriorityResult::kFailed);
    EXPECT_EQ(plat::GetProcessNice(), before);
}

TEST(Priority, EveryStepReachesEveryThreadOfTheProcess)
{
    // Going down to low steps and back up needs the right to reach nice -20, and
    // LowestPermittedNice reports whether the process has it.
    if (plat::LowestPermittedNice() > -20)
        GTEST_SKIP() << "this process may not raise its priority (no CAP_SYS_NICE, RLIMIT_NICE below 40), "
                        "so it could not come back from the lower steps";
    const int before = plat::GetProcessNice();
    WaitingThread other;
    // The order goes up, down and up again, so both raising and lowering are checked, and a thread
    // made after each step must already carry that step's value.
    for (const int step : {5, 4, 3, 2, 1, 0, 3, 2}) {
        SCOPED_TRACE(step);
        ASSERT_EQ(plat::SetProcessPriority(step), PriorityResult::kApplied);
        const int nice = plat::NiceValueOfStep(step);
        EXPECT_EQ(NiceOfThread(::gettid()), nice);
        EXPECT_EQ(NiceOfThread(other.Id()), nice);
        EXPECT_EQ(plat::GetProcessNice(), nice);
        WaitingThread later;
        EXPECT_EQ(NiceOfThread(later.Id()), nice);
    }
    ::setpriority(PRIO_PROCESS, 0, before);
}

// What a child that runs without the right to raise priority saw: one line per step tried,
// "<step> <result> <nice afterwards>", or "skip <reason>".
std::vector<std::string> TryStepsWithoutTheRight(rlim_t niceLimit, std::vector<int> steps)
{
    // The pipe carries the child's lines to the parent; when the child cannot set up the
    // conditions, it reports one skip line instead.
    int out[2];
    if (::pipe(out) != 0)
        return {"skip no pipe"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        FILE* report = ::fdopen(out[1], "w");
        // Soft and hard limits are both niceLimit, so the child cannot raise the limit later.
        const rlimit limit{niceLimit, niceLimit};
        // The limit is set while possibly still root, before the uid changes, because an
        // unprivileged process may not raise its hard limit.
        const bool limited = ::setrlimit(RLIMIT_NICE, &limit) == 0;
        // The group is changed first, because after setuid the process could no longer change it.
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            std::fprintf(report, "skip cannot become nobody\n");
        } else if (!limited) {
            std::fprintf(report, "skip cannot set RLIMIT_NICE to %d\n", static_cast<int>(niceLimit));
        } else if (plat::LowestPermittedNice() != 20 - static_cast<int>(niceLimit)) {
            std::fprintf(report, "skip the process keeps CAP_SYS_NICE\n");
        } else {
            for (const int step : steps) {
                const PriorityResult result = plat::SetProcessPriority(step);
                std::fprintf(report, "%d %d %d\n", step, static_cast<int>(result), plat::GetProcessNice());
            }
        }
        std::fclose(report);
        ::_exit(0);
    }
    ::close(out[1]);
    std::vector<std::string> lines;
    if (FILE* report = ::fdopen(out[0], "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, report))
            lines.emplace_back(line, std::string(line).find('\n'));
        std::fclose(report);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return lines;
}

// Builds a line in the format the child writes.
std::string Line(int step, PriorityResult result, int nice)
{
    return std::to_string(step) + " " + std::to_string(static_cast<int>(result)) + " " + std::to_string(nice);
}

TEST(Priority, WithoutTheRightARaiseIsRefusedAndChangesNothing)
{
    // Root in CI: the child becomes nobody, who may lower its priority but never raise it again.
    const std::vector<std::string> seen = TryStepsWithoutTheRight(0, {3, 5, 0, 2, 1});
    ASSERT_FALSE(seen.empty());
    if (seen.front().rfind("skip", 0) == 0)
        GTEST_SKIP() << seen.front();
    // The child inherited the parent's nice value, so refused steps leave it there.
    const int start = plat::GetProcessNice();
    EXPECT_EQ(seen, (std::vector<std::string>{Line(3, PriorityResult::kNotPermitted, start),
                                              Line(5, PriorityResult::kNotPermitted, start),
                                              Line(0, PriorityResult::kApplied, 19),
                                              Line(2, PriorityResult::kNotPermitted, 19),
                                              Line(1, PriorityResult::kNotPermitted, 19)}));
}

TEST(Priority, ANiceLimitAllowsTheStepsWithinIt)
{
    // RLIMIT_NICE 25 lets an unprivileged process go down to nice −5: step 3, not step 4.
    const std::vector<std::string> seen = TryStepsWithoutTheRight(25, {3, 4, 0, 3});
    ASSERT_FALSE(seen.empty());
    if (seen.front().rfind("skip", 0) == 0)
        GTEST_SKIP() << seen.front();
    // Step 3 at -5 lies within the limit, while step 4 at -10 does not. After dropping to 19, step
    // 3 is allowed again, because the limit, not the current value, sets the floor.
    EXPECT_EQ(seen, (std::vector<std::string>{Line(3, PriorityResult::kApplied, -5),
                                              Line(4, PriorityResult::kNotPermitted, -5),
                                              Line(0, PriorityResult::kApplied, 19),
                                              Line(3, PriorityResult::kApplied, -5)}));
}

}  // namespace
