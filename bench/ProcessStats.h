#pragma once

// What /proc tells about a running process, for the benchmarks.
namespace bench {

// Voluntary and involuntary context switches of every thread of process `pid`: each one is
// a wake-up of a thread that slept or was put aside.
long ContextSwitches(int pid);
// The resident memory of process `pid` in KiB (VmRSS), 0 when it cannot be read.
long ResidentKiB(int pid);

}  // namespace bench
