/*
 * Tests three groups of process helpers. SplitCommandLine and QuoteArgument split and quote one
 * command line by the quoting rules the cases list. Process spawns a program from a path,
 * arguments and an optional working folder, waits for its exit code, terminates it and finds
 * running processes by their executable file. ChildReaper takes over spawned children and reports
 * each exit through a callback. A killed process is expected to report 128 plus the signal number,
 * so SIGKILL gives 137.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>

#include "plat/sys/ChildReaper.h"
#include "plat/sys/Process.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::Process;

namespace {

// One command line and the arguments it must split into; PrintTo makes gtest show the command line
// in failure messages.
struct SplitCase {
    const char* commandLine;
    std::vector<std::string> arguments;

    friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.commandLine; }
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsTheWindowsRules)
{
    EXPECT_EQ(plat::SplitCommandLine(GetParam().commandLine), GetParam().arguments);
}

// Backslashes are special only before a quote: 2n backslashes and a quote give n backslashes and
// toggle quoting, while 2n+1 give n and a literal quote. Inside quotes a doubled quote gives one
// quote. An unclosed quote runs to the end, and a trailing backslash stays.
INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTest,
    ::testing::Values(
        SplitCase {" --host_id 9 --verify_key ab_C --product \"/opt/my app/talven\"",
                   {"--host_id", "9", "--verify_key", "ab_C", "--product", "/opt/my app/talven"}},
        SplitCase {"", {}},
        SplitCase {"  \t ", {}},
        SplitCase {"a\tb  c", {"a", "b", "c"}},
        SplitCase {"\"\"", {""}},
        SplitCase {"a\\\\b", {"a\\\\b"}},
        SplitCase {"a\\\\\"b c\"", {"a\\b c"}},
        SplitCase {"a\\\"b", {"a\"b"}},
        SplitCase {"\"a\"\"b\"", {"a\"b"}},
        SplitCase {"x\"y z\"w", {"xy zw"}},
        SplitCase {"\"open", {"open"}},
        SplitCase {"trail\\", {"trail\\"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ProcessTest, QuotedArgumentsComeBackUnchanged)
{
    // QuoteArgument must give text that SplitCommandLine turns back into exactly that one
    // argument, including empty text, trailing backslashes and embedded quotes.
    for (const std::string argument :
         {"", "plain", "with space", "quote\"inside", "ends\\", "ends\\\\", "\\\"mix\\\\\" \t"}) {
        EXPECT_EQ(plat::SplitCommandLine(plat::QuoteArgument(argument)),
                  std::vector<std::string> {argument})
            << argument;
    }
}

TEST(ProcessTest, RunsInTheWorkingFolderAndReportsTheExitCode)
{
    test::ScratchFolder scratch;
    // The argument string is split like a command line, so the quoted -c script reaches sh as one
    // argument.
    auto child = Process::Spawn("/bin/sh", "-c \"pwd > out; exit 3\"", scratch.Path());
    ASSERT_TRUE(child) << child.Error();
    EXPECT_GT(child->Id(), 0);
    EXPECT_EQ(child->Wait(), 3);
    // A second Wait on a collected child returns the same code again.
    EXPECT_EQ(child->Wait(), 3);
    // pwd prints the resolved path, so the scratch folder is compared in canonical form.
    EXPECT_EQ(test::ReadFileText(scratch.Path() + "out"),
              fs::canonical(scratch.Path()).string() + "\n");
}

TEST(ProcessTest, MissingProgramFailsWithItsError)
{
    auto child = Process::Spawn("/nonexistent/Morvane.exe", " --host_id 9");
    ASSERT_FALSE(child);
    // errno 2 is ENOENT; the error text carries the errno number.
    EXPECT_NE(child.Error().find("errno=2"), std::string::npos) << child.Error();
}

TEST(ProcessTest, WaitWithALimitAndTermination)
{
    auto child = Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
    ASSERT_TRUE(child);
    // A 10 ms limit on a child that is still running gives nullopt, not a code.
    EXPECT_EQ(child->Wait(10ms), std::nullopt);
    EXPECT_TRUE(child->Terminate());
    // Killed by SIGKILL, signal 9, so 128 + 9.
    EXPECT_EQ(child->Wait(), 128 + 9);
    // Terminating a child that was already collected fails.
    EXPECT_FALSE(child->Terminate());
}

TEST(ProcessTest, FindsProcessesByTheirFullPathOnly)
{
    test::ScratchFolder scratch;
    const std::string first = scratch.Folder("a") + "Morvane.exe";
    const std::string second = scratch.Folder("b") + "Morvane.exe";
    // Two copies of one program at different paths, so a match must be by full path, not by file
    // name or contents.
    fs::copy_file("/usr/bin/sleep", first);
    fs::copy_file("/usr/bin/sleep", second);
    auto one = Process::Spawn(first, std::vector<std::string> {"30"});
    auto other = Process::Spawn(second, std::vector<std::string> {"30"});
    ASSERT_TRUE(one && other);

    EXPECT_EQ(Process::FindByExecutable(first), std::vector<int> {one->Id()});
    // A path that names no file matches nothing, although both processes share its file name.
    EXPECT_TRUE(Process::FindByExecutable(scratch.Path() + "Morvane.exe").empty());

    EXPECT_TRUE(Process::Terminate(one->Id()));
    EXPECT_EQ(one->Wait(), 128 + 9);
    EXPECT_TRUE(Process::FindByExecutable(first).empty());
    EXPECT_EQ(Process::FindByExecutable(second), std::vector<int> {other->Id()});
    other->Terminate();
    other->Wait();
}

TEST(ProcessTest, FindsAProgramByAnyPathToItsFileAndAfterItsFileWasReplaced)
{
    test::ScratchFolder scratch;
    const std::string runner = scratch.Folder("data/Talven") + "Morvane.exe";
    fs::copy_file("/usr/bin/sleep", runner);
    fs::create_directory_symlink(scratch.Path() + "data", scratch.Path() + "linked-home");
    auto running = Process::Spawn(runner, std::vector<std::string> {"30"});
    ASSERT_TRUE(running);
    // Different spellings of one file (a doubled slash, a dot segment, a path through a folder
    // link) must all resolve to the running process.
    const std::vector<std::string> paths = {runner, scratch.Path() + "data//Talven/Morvane.exe",
                                            scratch.Path() + "data/./Talven/Morvane.exe",
                                            scratch.Path() + "linked-home/Talven/Morvane.exe"};
    const auto expectFound = [&](const char* state) {
        for (const std::string& path : paths)
            EXPECT_EQ(Process::FindByExecutable(path), std::vector<int> {running->Id()}) << state << ": " << path;
    };
    expectFound("the same file");

    // A new unpack puts a new file in place: the running program's link now names the old
    // one as "... (deleted)".
    fs::copy_file("/usr/bin/sleep", runner + ".new");
    fs::rename(runner + ".new", runner);
    const std::string link = "/proc/" + std::to_string(running->Id()) + "/exe";
    // The kernel adds " (deleted)" to /proc/<pid>/exe once the running file's name points
    // elsewhere; ExecutableLinkTarget drops that and gives the canonical path.
    EXPECT_TRUE(fs::read_symlink(link).string().ends_with(" (deleted)"));
    EXPECT_EQ(plat::ExecutableLinkTarget(link), fs::canonical(runner).string());
    expectFound("replaced");

    fs::remove(runner);
    // Even with no file left at the path, the running process is still found by it.
    expectFound("removed");
    running->Terminate();
    running->Wait();
    // Once the process has ended, nothing matches.
    EXPECT_TRUE(Process::FindByExecutable(runner).empty());
}

TEST(ProcessTest, WaitsForTheEndOfAnyProcess)
{
    auto child = Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
    ASSERT_TRUE(child);
    // WaitForEnd takes a bare id; it gives false when the 20 ms pass while the process still runs.
    EXPECT_FALSE(Process::WaitForEnd(child->Id(), 20ms));
    ASSERT_TRUE(Process::Terminate(child->Id()));
    EXPECT_TRUE(Process::WaitForEnd(child->Id(), 5s)) << "an ended child counts before it is collected";
    EXPECT_EQ(child->Wait(), 128 + 9);
    EXPECT_TRUE(Process::WaitForEnd(child->Id(), 0ms)) << "a process that is gone has ended";
}

TEST(ChildReaperTest, CollectsChildrenAsTheyEnd)
{
    std::mutex mutex;
    std::condition_variable reported;
    std::map<int, int> ended;  // exit code by process id
    // Declared after the state the callback uses, so the reaper is destroyed before that state.
    plat::ChildReaper reaper;
    auto quick = Process::Spawn("/bin/sh", "-c \"exit 7\"");
    auto killed = Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
    ASSERT_TRUE(quick && killed);
    const int quickId = quick->Id();
    const int killedId = killed->Id();
    // The mutex guards ended because the reaper may call this from another thread, and the notify
    // wakes the wait below.
    const auto report = [&](int pid, int exitCode) {
        std::lock_guard lock(mutex);
        ended.emplace(pid, exitCode);
        reported.notify_all();
    };
    // The ids were copied first, because after Adopt takes the Process the moved-from objects are
    // not used again.
    reaper.Adopt(std::move(*quick), report);
    reaper.Adopt(std::move(*killed), report);
    // Killed by id, since killed now belongs to the reaper.
    Process::Terminate(killedId);

    std::unique_lock lock(mutex);
    // Waits at most 10 s for both reports.
    ASSERT_TRUE(reported.wait_for(lock, 10s, [&] { return ended.size() == 2; }));
    EXPECT_EQ(ended, (std::map<int, int> {{quickId, 7}, {killedId, 128 + 9}}));
    // Collected: no zombie is left behind.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(quickId)));
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(killedId)));
}

TEST(ChildReaperTest, LeavesChildrenThatStillRunWhenItGoes)
{
    int pid = 0;
    {
        plat::ChildReaper reaper;
        auto child = Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
        ASSERT_TRUE(child);
        pid = child->Id();
        // The reaper leaves scope while sleep still runs; it must neither kill the child nor block
        // on it.
        reaper.Adopt(std::move(*child));
    }
    EXPECT_TRUE(Process::IsRunning(pid));
    Process::Terminate(pid);
    // WaitForEnd counts an ended child even before anyone collects it, so this needs no reaper.
    EXPECT_TRUE(Process::WaitForEnd(pid, 5s));
}

}  // namespace
