#pragma once

namespace plat {

// The program's own priority in six steps, lowest to highest. Each step is a nice value:
// 19, 10, 0, −5, −10, −20.
constexpr int kPriorityStepCount = 6;
constexpr int kNormalPriorityStep = 2;

// The nice value of `step`; `step` must be 0 .. 5.
int NiceValueOfStep(int step);

enum class PriorityResult {
    kApplied,
    // The system does not let this process lower a nice value that far: it lacks the right
    // to raise priority (CAP_SYS_NICE, or an RLIMIT_NICE that reaches the value).
    kNotPermitted,
    // A step outside 0 .. 5, or the system refused for another reason.
    kFailed,
};

// Gives every thread of the process the nice value of `step`. Linux keeps a nice value per
// thread, and a thread started later takes that of the thread that starts it. A refusal
// is found before anything changes, so the process is then left as it was.
PriorityResult SetProcessPriority(int step);

// The nice value of the calling thread.
int GetProcessNice();

// The lowest nice value this process may give itself (20 when it may not lower one at all).
int LowestPermittedNice();

}  // namespace plat
