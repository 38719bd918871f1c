#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/Result.h"

namespace plat {

// Splits a Windows-style command line into arguments by the Windows rules: blanks and tabs
// separate arguments outside quotes; 2n backslashes before a quote give n backslashes and
// the quote opens or closes quoting; 2n+1 give n backslashes and a literal quote; "" inside
// quotes is a literal quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Quotes one argument so that SplitCommandLine gives it back unchanged.
std::string QuoteArgument(const std::string& argument);

// The file a process was started from, as its link `link` ("/proc/self/exe", "/proc/<pid>/exe")
// names it, without the " (deleted)" the kernel adds once the file was replaced or removed;
// empty when the link cannot be read.
std::string ExecutableLinkTarget(const std::string& link);

// A child process. Dropping the object neither waits for nor ends the child.
class Process {
public:
    static constexpr std::chrono::milliseconds kInfinite {-1};

    // Starts `program` (looked up on PATH when it holds no "/") with argv[0] = program and the
    // arguments split from `commandLine`, in `workingFolder` (the current folder when empty),
    // with the environment of `kind`. The child inherits no descriptor beyond standard input,
    // output and error. On failure errno holds the system's reason.
    static Result<Process> Spawn(const std::string& program, const std::string& commandLine,
                                 const std::string& workingFolder = {},
                                 ChildEnvironment kind = ChildEnvironment::kSystem);
    static Result<Process> Spawn(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& workingFolder = {},
                                 ChildEnvironment kind = ChildEnvironment::kSystem);

    // Ids of the running processes of this user started from the file at `path`: the file
    // that is there now (the same device and inode, whatever path led to it), or one that
    // stood at that path and has since been replaced or removed.
    static std::vector<int> FindByExecutable(const std::string& path);
    // Ends process `pid` at once (SIGKILL): a stuck process gets no say.
    static bool Terminate(int pid);
    // True once process `pid` has ended (a child of ours need not be reaped yet), false when
    // it still runs after `timeout`.
    static bool WaitForEnd(int pid, std::chrono::milliseconds timeout);
    // Whether process `pid` exists and has not ended (an ended one waiting to be reaped has).
    static bool IsRunning(int pid);
    // The id of the running process.
    static int CurrentId();

    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process() = default;

    int Id() const { return pid_; }
    // The exit code once the child has ended (128 + the signal number when a signal ended
    // it); empty when it still runs after `timeout` or cannot be waited for.
    std::optional<int> Wait(std::chrono::milliseconds timeout = kInfinite);
    bool Terminate();

private:
    explicit Process(int pid) : pid_(pid) {}

    int pid_ = -1;
    std::optional<int> exitCode_;
};

}  // namespace plat
