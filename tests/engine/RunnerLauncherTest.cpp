#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "FakeEngine.h"
#include "ipc/IpcTestSupport.h"
#include "engine/RunnerLauncher.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/NamedLock.h"
#include "plat/sys/Process.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using VornClient::CRunnerLauncher;

namespace {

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
    EXPECT_EQ(CRunnerLauncher::InstanceName("/home/u/.local/share/Talven/Morvane.exe", 9),
              "Morvane.exe.version=1.hostid=9");
    EXPECT_EQ(CRunnerLauncher::ReadyEventName("Morvane.exe.version=1.hostid=9"),
              "Global\\Event_Morvane.exe.version=1.hostid=9");
    EXPECT_EQ(CRunnerLauncher::CommandLine(9, "aB_3", "/opt/talven/talven"),
              " --host_id 9 --verify_key aB_3 --product \"/opt/talven/talven\"");
    // A path may hold anything a Linux file name can; splitting must give it back whole.
    const std::string odd = "/opt/my \"talven\"\\/ta lven";
    EXPECT_EQ(plat::SplitCommandLine(CRunnerLauncher::CommandLine(9, "k", odd)),
              (std::vector<std::string> {"--host_id", "9", "--verify_key", "k", "--product", odd}));
}

class RunnerLaunchTest : public ::testing::Test {
protected:
    RunnerLaunchTest()
        : runner_(runtime_.Scratch().Folder("data/Talven") + "Morvane.exe"),
          log_(runtime_.Scratch().Path() + "runner.log"),
          hostId_(enginetest::UniqueHostId())
    {
        fs::copy_file(FAKE_RUNNER, runner_);
        ::setenv("FAKE_RUNNER_LOG", log_.c_str(), 1);
        ::unsetenv("FAKE_RUNNER_MODE");
    }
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
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "--host_id");
    EXPECT_EQ(lines[1], std::to_string(hostId_));
    EXPECT_EQ(lines[2], "--verify_key");
    EXPECT_EQ(lines[3].size(), 12u);
    EXPECT_EQ(lines[3].find_first_not_of("_0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              std::string::npos);
    EXPECT_EQ(lines[4], "--product");
    EXPECT_EQ(lines[5], "/opt/my app/talven");
    EXPECT_EQ(lines[6], "cwd=" + fs::current_path().string());
    EXPECT_EQ(lines[7], "verify_held=1");
    EXPECT_TRUE(plat::NamedLock::Exists(lines[3])) << "the verify key stays held";

    // A running engine is used as it is: no second process, no waiting.
    CRunnerLauncher other(hostId_, 10s);
    EXPECT_TRUE(other.LaunchRunner(runner_, "/opt/my app/talven"));
    EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u);

    launcher.TerminateRunner();
    EXPECT_TRUE(ipctest::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 3s));
    EXPECT_TRUE(ipctest::WaitUntil([&] { return !plat::NamedLock::Exists(Instance()); }, 3s));
}

TEST_F(RunnerLaunchTest, RunningEngineIsUsedEvenWithoutARunnerFile)
{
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
    EXPECT_FALSE(launcher.LaunchRunner(runner_, "/opt/talven"));
}

TEST_F(RunnerLaunchTest, SilentRunnerFailsAfterTheLimitEvenWithAStaleSignal)
{
    ::setenv("FAKE_RUNNER_MODE", "silent", 1);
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
    auto strangersHost = plat::NamedLock::Open("strangerkey");
    ASSERT_TRUE(strangersHost && strangersHost->TryAcquire());
    auto stranger = plat::Process::Spawn(elsewhere, " --host_id 1 --verify_key strangerkey");
    ASSERT_TRUE(stranger);
    CRunnerLauncher launcher(hostId_, 10s);
    ASSERT_TRUE(launcher.LaunchRunner(runner_, "/opt/talven"));
    launcher.TerminateRunner(runner_);
    EXPECT_TRUE(ipctest::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 3s));
    EXPECT_EQ(stranger->Wait(0ms), std::nullopt);
    strangersHost->Release();
    EXPECT_EQ(stranger->Wait(), 0) << "a runner ends by itself when its host's key is gone";
    plat::NamedEvent::Remove(CRunnerLauncher::ReadyEventName(CRunnerLauncher::InstanceName(elsewhere, 1)));
}

}  // namespace
