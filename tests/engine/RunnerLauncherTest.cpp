/*
 * Tests CRunnerLauncher against a fake runner copied into a private runtime folder. The fake
 * writes its arguments, working directory and verify-key state to the file named by
 * FAKE_RUNNER_LOG; FAKE_RUNNER_MODE makes it stay silent or exit at once. The tests cover the name
 * and command-line formats, launching and waiting for readiness, reuse of an engine whose instance
 * lock is held, time limits and early exits, termination limited to one runner path, and
 * concurrent launches sharing one engine. RecordingLog captures launcher log lines, and
 * ZombieChildren scans /proc to show that ended children were collected.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <thread>

#include "FakeEngine.h"
#include "diag/LogWriter.h"
#include "ipc/IpcTestSupport.h"
#include "engine/RunnerLauncher.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/NamedLock.h"
#include "plat/sys/Process.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using VornClient::CRunnerLauncher;

namespace {

// Keeps what the launcher writes to the log.
class RecordingLog : public Common::CWriter {
public:
    // Each write becomes one line. The lock is there because a test may poll Text while writes
    // still arrive.
    void Write(const std::string& text) override
    {
        std::lock_guard lock(mutex_);
        text_ += text + "\n";
    }
    std::string Text() const
    {
        std::lock_guard lock(mutex_);
        return text_;
    }

private:
    // mutable so that the const Text can lock it.
    mutable std::mutex mutex_;
    std::string text_;
};

// Children of this process that have ended and were never collected.
std::vector<int> ZombieChildren()
{
    std::vector<int> zombies;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Entries of /proc whose names are not all digits are not processes and are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string stat = test::ReadFileText(entry.path().string() + "/stat");
        // "pid (name) state ppid ...": the name may hold anything, so the fields follow the last ")".
        const auto close = stat.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int parent = 0;
        // Both fields must be read, the state must be Z, and the parent must be this process. For
        // example, for "123 (a) b) Z 456 …" rfind finds the last ')', which leaves " Z 456": state
        // 'Z', parent 456.
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 && state == 'Z' &&
            parent == plat::Process::CurrentId())
            zombies.push_back(std::stoi(name));
    }
    return zombies;
}

// Only text ended by '\n' becomes a line, and a trailing piece without one is dropped. "a\nb\n"
// gives {"a", "b"}; "" gives none.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST(RunnerLauncherTest, NamesAndCommandLine)
{
    // Only the runner's file name enters the instance name; its folder does not.
    EXPECT_EQ(CRunnerLauncher::InstanceName("/home/u/.local/share/Talven/Morvane.exe", 9),
              "Morvane.exe.version=1.hostid=9");
    EXPECT_EQ(CRunnerLauncher::ReadyEventName("Morvane.exe.version=1.hostid=9"),
              "Global\\Event_Morvane.exe.version=1.hostid=9");
    // The line starts with a space, and the product path is quoted.
    EXPECT_EQ(CRunnerLauncher::CommandLine(9, "aB_3", "/opt/talven/talven"),
              " --host_id 9 --verify_key aB_3 --product \"/opt/talven/talven\"");
    // A path may hold anything a Linux file name can; splitting must give it back whole.
    const std::string odd = "/opt/my \"talven\"\\/ta lven";
    // Splitting must undo the quoting, including the quotes, backslashes and spaces inside the
    // path.
    EXPECT_EQ(plat::SplitCommandLine(CRunnerLauncher::CommandLine(9, "k", odd)),
              (std::vector<std::string> {"--host_id", "9", "--verify_key", "k", "--product", odd}));
}

class RunnerLaunchTest : public ::testing::Test {
protected:
    // The fake runner is copied under data/Talven. These setenv calls change the whole test
    // process: the log path is set, and a mode left by an earlier test is cleared.
    RunnerLaunchTest()
        : runner_(runtime_.Scratch().Folder("data/Talven") + "Morvane.exe"),
          log_(runtime_.Scratch().Path() + "runner.log"),
          hostId_(enginetest::UniqueHostId())
    {
        fs::copy_file(FAKE_RUNNER, runner_);
        ::setenv("FAKE_RUNNER_LOG", log_.c_str(), 1);
        ::unsetenv("FAKE_RUNNER_MODE");
    }
    // Any runner still running from this fixture's path is killed, and its ready event is removed
    // so it can't outlast the test.
    ~RunnerLaunchTest() override
    {
        for (int pid : plat::Process::FindByExecutable(runner_))
            plat::Process::Terminate(pid);
        plat::NamedEvent::Remove(CRunnerLauncher::ReadyEventName(Instance()));
    }
    std::string Instance() const { return CRunnerLauncher::InstanceName(runner_, hostId_); }

    test::PrivateRuntime runtime_;
    std::string runner_;
    std::string log_;
    std::uint32_t hostId_;
};

TEST_F(RunnerLaunchTest, StartsTheRunnerAndWaitsUntilItIsReady)
{
    CRunnerLauncher launcher(hostId_, 10s);
    ASSERT_TRUE(launcher.LaunchRunner(runner_, "/opt/my app/talven"));
    EXPECT_TRUE(plat::NamedLock::Exists(Instance()));
    EXPECT_EQ(launcher.RunnerPath(), runner_);

    const auto lines = Lines(test::ReadFileText(log_));
    // Six argument lines, then the working directory and whether the verify key was held: eight in
    // all.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "--host_id");
    EXPECT_EQ(lines[1], std::to_string(hostId_));
    EXPECT_EQ(lines[2], "--verify_key");
    // The verify key is twelve characters drawn from letters, digits and underscore.
    EXPECT_EQ(lines[3].size(), 12u);
    EXPECT_EQ(lines[3].find_first_not_of("_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
    EXPECT_EQ(lines[4], "--product");
    EXPECT_EQ(lines[5], "/opt/my app/talven");
    // The runner is started in the test's own working directory.
    EXPECT_EQ(lines[6], "cwd=" + fs::current_path().string());
    EXPECT_EQ(lines[7], "verify_held=1");
    EXPECT_TRUE(plat::NamedLock::Exists(lines[3])) << "the verify key stays held";

    // A running engine is used as it is: no second process, no waiting.
    CRunnerLauncher other(hostId_, 10s);
    EXPECT_TRUE(other.LaunchRunner(runner_, "/opt/my app/talven"));
    EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u);

    launcher.TerminateRunner();
    EXPECT_TRUE(test::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 3s));
    // After termination, both the process and the instance lock have to go, each polled for up to
    // three seconds.
    EXPECT_TRUE(test::WaitUntil([&] { return !plat::NamedLock::Exists(Instance()); }, 3s));
}

TEST_F(RunnerLaunchTest, RunningEngineIsUsedEvenWithoutARunnerFile)
{
    // A held instance lock counts as a running engine, so launching succeeds even though the
    // runner file is gone.
    auto instance = plat::NamedLock::Open(Instance());
    ASSERT_TRUE(instance && instance->TryAcquire());
    fs::remove(runner_);
    CRunnerLauncher launcher(hostId_, 10s);
    EXPECT_TRUE(launcher.LaunchRunner(runner_, "/opt/talven"));
}

TEST_F(RunnerLaunchTest, MissingRunnerFails)
{
    fs::remove(runner_);
    CRunnerLauncher launcher(hostId_, 10s);
    // With no engine running and no runner file, there is nothing to start.
    EXPECT_FALSE(launcher.LaunchRunner(runner_, "/opt/talven"));
}

TEST_F(RunnerLaunchTest, SilentRunnerFailsAfterTheLimitEvenWithAStaleSignal)
{
    ::setenv("FAKE_RUNNER_MODE", "silent", 1);
    // A ready event already set must not count as readiness. The silent fake never signals, so the
    // launch fails after 300 ms and leaves the process to the fixture's destructor.
    auto stale = plat::NamedEvent::OpenOrCreate(CRunnerLauncher::ReadyEventName(Instance()));
    ASSERT_TRUE(stale && stale->Set());
    CRunnerLauncher launcher(hostId_, 300ms);
    EXPECT_FALSE(launcher.LaunchRunner(runner_, "/opt/talven"));
    EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u) << "the process keeps running";
}

TEST_F(RunnerLaunchTest, TerminationLeavesRunnersOfOtherFoldersAlone)
{
    const std::string elsewhere = runtime_.Scratch().Folder("other") + "Morvane.exe";
    fs::copy_file(FAKE_RUNNER, elsewhere);
    // The test holds "strangerkey" as that runner's host would, so the stranger stays up until the
    // key is released.
    auto strangersHost = plat::NamedLock::Open("strangerkey");
    ASSERT_TRUE(strangersHost && strangersHost->TryAcquire());
    auto stranger = plat::Process::Spawn(elsewhere, " --host_id 1 --verify_key strangerkey");
    ASSERT_TRUE(stranger);
    CRunnerLauncher launcher(hostId_, 10s);
    ASSERT_TRUE(launcher.LaunchRunner(runner_, "/opt/talven"));
    launcher.TerminateRunner(runner_);
    EXPECT_TRUE(test::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 3s));
    // Terminating by runner_ must not reach the stranger from the other folder; a zero wait shows
    // it still running.
    EXPECT_EQ(stranger->Wait(0ms), std::nullopt);
    strangersHost->Release();
    EXPECT_EQ(stranger->Wait(), 0) << "a runner ends by itself when its host's key is gone";
    // The fixture removes only its own instance's ready event, so the stranger's event is removed
    // here.
    plat::NamedEvent::Remove(CRunnerLauncher::ReadyEventName(CRunnerLauncher::InstanceName(elsewhere, 1)));
}

TEST_F(RunnerLaunchTest, EngineThatEndsDuringStartUpFailsAtOnce)
{
    ::setenv("FAKE_RUNNER_MODE", "exit", 1);
    RecordingLog log;
    CRunnerLauncher launcher(hostId_, 30s);
    launcher.SetLogWriter(&log);
    const auto start = std::chrono::steady_clock::now();
    // In exit mode the fake ends at once. The launcher has to notice, fail well inside the
    // 30-second limit, log the exit status and collect the child.
    EXPECT_FALSE(launcher.LaunchRunner(runner_, "/opt/talven"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "not the whole time limit";
    EXPECT_NE(log.Text().find(runner_ + " ended during start-up [exit status 7]"), std::string::npos) << log.Text();
    EXPECT_TRUE(ZombieChildren().empty());
}

TEST_F(RunnerLaunchTest, EngineEndedByTheRetryIsFoundAfterANewUnpackAndCollected)
{
    RecordingLog log;
    CRunnerLauncher launcher(hostId_, 10s);
    launcher.SetLogWriter(&log);
    ASSERT_TRUE(launcher.LaunchRunner(runner_, "/opt/talven"));
    const std::vector<int> engines = plat::Process::FindByExecutable(runner_);
    ASSERT_EQ(engines.size(), 1u);

    // Every start unpacks the runner again: a new file takes the old one's place.
    fs::copy_file(FAKE_RUNNER, runner_ + ".new");
    // The rename puts a new file in place, so the running engine's executable is no longer the
    // file at runner_.
    fs::rename(runner_ + ".new", runner_);
    std::string doubled = runner_;
    // Doubling the last slash names the same file with a different string, and termination must
    // still find the engine.
    doubled.insert(doubled.rfind('/'), "/");
    launcher.TerminateRunner(doubled);

    // This is checked with no wait, so TerminateRunner returns only once the process is gone and
    // its instance lock is free.
    EXPECT_FALSE(plat::Process::IsRunning(engines[0]));
    EXPECT_FALSE(plat::NamedLock::Exists(Instance())) << "the retry must find the instance lock free";
    EXPECT_TRUE(test::WaitUntil([] { return ZombieChildren().empty(); }, 3s));
    EXPECT_TRUE(test::WaitUntil([&] { return log.Text().find("[exit status 137]") != std::string::npos; }, 3s))
        << log.Text();
}

TEST_F(RunnerLaunchTest, InstancesLaunchingTogetherShareOneEngine)
{
    // Five rounds give the race between two launches several chances to show.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        {
            CRunnerLauncher first(hostId_, 10s);
            CRunnerLauncher second(hostId_, 10s);
            std::atomic<bool> firstUp = false;
            std::atomic<bool> secondUp = false;
            {
                std::jthread one([&] { firstUp = first.LaunchRunner(runner_, "/opt/talven/one"); });
                std::jthread two([&] { secondUp = second.LaunchRunner(runner_, "/opt/talven/two"); });
            }
            EXPECT_TRUE(firstUp);
            EXPECT_TRUE(secondUp);
            // Exactly one engine serves both launchers.
            EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u);
        }
        // Both hosts gone: the engine ends by itself.
        ASSERT_TRUE(test::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 5s));
    }
}

}  // namespace
