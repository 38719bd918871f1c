/*
 * Starts child processes with posix_spawn, waits for them, ends them and finds processes by the
 * file they run from. Spawn puts the program and its arguments in argv and takes the environment
 * from EnvironmentFor. Its file actions change folder and close every descriptor above 2 in the
 * child. A Process keeps its pid and caches the exit code from its first successful wait, so later
 * Wait calls return it and Terminate no longer signals. Lookups by path walk /proc, matching each
 * exe link by device and inode, then by its text. The command-line helpers follow one rule set, so
 * QuoteArgument output survives SplitCommandLine.
 */
#include "plat/sys/Process.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace plat {
namespace {

std::string ReadLink(const std::string& path)
{
    // readlink neither null-terminates nor reports truncation, so a result that fills the whole
    // buffer is treated as unreadable, like an error.
    std::string target(4096, '\0');
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size <= 0 || static_cast<std::size_t>(size) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(size));
    return target;
}

// What the kernel appends to a process's executable link once its file is gone.
constexpr std::string_view kDeletedSuffix = " (deleted)";

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    // Two paths name the same file exactly when both device and inode match.
    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity {info.st_dev, info.st_ino};
}

// Polls a process descriptor of `pid`: 1 ended, 0 still running after the timeout, -1 when
// the process cannot be watched (ESRCH: it is gone).
int PollForEnd(int pid, std::chrono::milliseconds timeout)
{
    // glibc's <sys/pidfd.h> does not compile as C++, so the system call is made directly.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    // WaitForEnd counts this −1 as an ended process, while Wait takes it as one that cannot be
    // waited for.
    if (pidFd < 0)
        return -1;
    pollfd fd {pidFd, POLLIN, 0};
    int ready;
    do {
        // A pidfd turns readable when its process ends; a negative timeout makes poll wait without
        // a limit.
        ready = ::poll(&fd, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    ::close(pidFd);
    // A poll error other than EINTR also gives 0, the same as a timeout.
    return ready > 0 ? 1 : 0;
}

int ExitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A process killed by SIGKILL (9) gives 137; a status that is neither an exit nor a signal
    // gives −1.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

struct SpawnActions {
    posix_spawn_file_actions_t actions {};
    // Ties the destroy call to scope, so every return from Spawn releases the file actions.
    SpawnActions() { ::posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions); }
};

}  // namespace

std::string ExecutableLinkTarget(const std::string& link)
{
    std::string target = ReadLink(link);
    if (target.ends_with(kDeletedSuffix))
        target.resize(target.size() - kDeletedSuffix.size());
    return target;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < commandLine.size()) {
        const char c = commandLine[i];
        // Runs of blanks give no empty arguments, but a bare "" does, because the quote marks the
        // argument as started.
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            std::size_t slashes = 0;
            while (i < commandLine.size() && commandLine[i] == '\\') {
                ++slashes;
                ++i;
            }
            // Three backslashes then a quote give one backslash and a literal quote; two give one
            // backslash and leave the quote to toggle quoting below.
            if (i < commandLine.size() && commandLine[i] == '"') {
                current.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(slashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            // Inside quotes "" yields one literal quote and quoting stays on, so "a""b" gives a"b.
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current += '"';
                i += 2;
                continue;
            }
            quoted = !quoted;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

std::string QuoteArgument(const std::string& argument)
{
    std::string quoted = "\"";
    std::size_t slashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Backslashes count only before a quote: double them there, and escape the quote.
        if (c == '"') {
            quoted.append(slashes * 2 + 1, '\\');
        } else {
            quoted.append(slashes, '\\');
        }
        slashes = 0;
        quoted += c;
    }
    quoted.append(slashes * 2, '\\');
    return quoted + "\"";
}

Result<Process> Process::Spawn(const std::string& program, const std::string& commandLine,
                               const std::string& workingFolder, ChildEnvironment kind)
{
    return Spawn(program, SplitCommandLine(commandLine), workingFolder, kind);
}

Result<Process> Process::Spawn(const std::string& program,
                               const std::vector<std::string>& arguments,
                               const std::string& workingFolder, ChildEnvironment kind)
{
    std::vector<char*> argv;
    // argv and envp point into program, arguments and environment, which all outlive the spawn
    // call below.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    SpawnActions spawnActions;
    if (!workingFolder.empty())
        ::posix_spawn_file_actions_addchdir_np(&spawnActions.actions, workingFolder.c_str());
    // Descriptors opened without O_CLOEXEC by any library must not reach the child.
    ::posix_spawn_file_actions_addclosefrom_np(&spawnActions.actions, 3);

    const std::vector<std::string> environment = EnvironmentFor(kind);
    std::vector<char*> envp;
    for (const auto& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    pid_t pid = -1;
    const auto spawn = program.find('/') == std::string::npos ? ::posix_spawnp : ::posix_spawn;
    const int rc = spawn(&pid, program.c_str(), &spawnActions.actions, nullptr, argv.data(), envp.data());
    if (rc != 0) {
        // posix_spawn returns its error instead of setting errno; it is copied there so callers
        // can read it.
        errno = rc;
        return Result<Process>::Failure("cannot start " + program + ": " + std::strerror(rc) +
                                        " [errno=" + std::to_string(rc) + "]");
    }
    return Process(pid);
}

std::vector<int> Process::FindByExecutable(const std::string& path)
{
    std::vector<int> found;
    // The unique_ptr closes the /proc listing on every return.
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc)
        return found;
    // The link names the file as the kernel resolved it ("//" folded, linked folders followed),
    // so a replaced file is matched against the resolved path.
    const auto identity = IdentityOf(path);
    std::error_code error;
    const std::string resolved = std::filesystem::weakly_canonical(path, error).string();
    const std::string self = std::to_string(::getpid());
    while (const dirent* entry = ::readdir(proc.get())) {
        const char* name = entry->d_name;
        // Only all-digit entries are processes; this process's own entry is skipped, so a caller
        // never finds itself.
        if (name[0] < '1' || name[0] > '9' || name == self)
            continue;
        char* end = nullptr;
        const long pid = std::strtol(name, &end, 10);
        if (*end != '\0')
            continue;
        // Processes of other users cannot be read here and are left out.
        const std::string link = std::string("/proc/") + name + "/exe";
        // Comparing device and inode also finds a process started through another path to the same
        // file.
        if (identity && IdentityOf(link) == identity) {
            found.push_back(static_cast<int>(pid));
            continue;
        }
        const std::string target = ExecutableLinkTarget(link);
        // A process whose file was replaced or removed no longer matches by inode, but its link
        // text, stripped of " (deleted)", still equals the resolved path. When resolving failed,
        // no text match is tried.
        if (!error && !target.empty() && target == resolved)
            found.push_back(static_cast<int>(pid));
    }
    return found;
}

bool Process::Terminate(int pid)
{
    // kill with 0 or a negative pid signals a process group or every process it can reach, so only
    // positive pids are sent SIGKILL.
    return pid > 0 && ::kill(pid, SIGKILL) == 0;
}

bool Process::WaitForEnd(int pid, std::chrono::milliseconds timeout)
{
    // A non-positive pid and a process that cannot be watched both count as ended.
    return pid <= 0 || PollForEnd(pid, timeout) != 0;
}

bool Process::IsRunning(int pid)
{
    if (pid <= 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    // "pid (name) state ...": the name may hold anything, so the state follows the last ")".
    const auto close = line.rfind(')');
    // Z (zombie) and X (dead) count as ended. For "42 (a) b) S 1" the state 'S' is found two
    // characters after the last ")".
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z' &&
           line[close + 2] != 'X';
}

Process::Process(Process&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exitCode_(std::exchange(other.exitCode_, std::nullopt))
{
}

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = std::exchange(other.exitCode_, std::nullopt);
    }
    return *this;
}

std::optional<int> Process::Wait(std::chrono::milliseconds timeout)
{
    // A cached exit code is returned without waiting again: the child has been reaped, so waitpid
    // on its pid can no longer give that code.
    if (exitCode_ || pid_ <= 0)
        return exitCode_;
    // With a limit, the poll decides first, so waitpid below runs only once the child has ended
    // and returns at once; kInfinite skips the poll and leaves waitpid to block.
    if (timeout >= std::chrono::milliseconds::zero() && PollForEnd(pid_, timeout) != 1)
        return std::nullopt;
    int status = 0;
    pid_t rc;
    do {
        rc = ::waitpid(pid_, &status, 0);
    } while (rc < 0 && errno == EINTR);
    // A failed waitpid, for instance on a pid that is not this process's child, leaves exitCode_
    // empty.
    if (rc != pid_)
        return std::nullopt;
    exitCode_ = ExitCodeOf(status);
    return exitCode_;
}

bool Process::Terminate()
{
    // Once an exit code is known the child has been reaped and its pid may belong to another
    // process, so it is not signalled.
    return !exitCode_ && Terminate(pid_);
}

int Process::CurrentId()
{
    return static_cast<int>(::getpid());
}

}  // namespace plat
