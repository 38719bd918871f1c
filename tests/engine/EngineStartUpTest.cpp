// The start-up of a packed program against real engines: a stuck one, one that dies at once,
// and one whose archive was made on Windows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "ArchiveTestSupport.h"
#include "PackedHostTest.h"
#include "engine/RunnerLauncher.h"
#include "ipc/IpcTestSupport.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/NamedLock.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using EngineStartUpTest = enginetest::PackedHostTest;

long long MillisecondsToStart(const std::string& printed)
{
    std::smatch match;
    if (!std::regex_search(printed, match, std::regex("engine (started|failed) after ([0-9]+) ms")))
        return -1;
    return std::stoll(match[2]);
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(EngineStartUpTest, StuckEngineWhoseFileWasReplacedIsEndedByTheRetry)
{
    std::string said;
    ASSERT_TRUE(Pack(RunnerFolderWith(MORVANE_EXE), said)) << said;

    // An engine of an earlier run that stopped answering: it holds the instance lock and
    // serves nobody. Its host is still there.
    fs::create_directories(data_ + "Talven");
    fs::copy_file(FAKE_RUNNER, runner_);
    auto earlierHost = plat::NamedLock::Open("earlier-host-key");
    ASSERT_TRUE(earlierHost && earlierHost->TryAcquire());
    auto stuck = plat::Process::Spawn(runner_, " --host_id " + std::to_string(hostId_) + " --verify_key earlier-host-key");
    ASSERT_TRUE(stuck);
    ASSERT_TRUE(test::WaitUntil([&] { return plat::NamedLock::Exists(Instance()); }, 5s));

    // The packed program unpacks a new runner over the stuck one's file, finds the engine
    // "running", fails to register, ends it and starts a new one.
    std::string printed;
    EXPECT_EQ(RunHost(printed), 0) << printed << LogText();
    EXPECT_NE(printed.find("engine started"), std::string::npos) << printed;
    EXPECT_NE(printed.find("macros added: 2"), std::string::npos) << printed;
    EXPECT_EQ(stuck->Wait(5s), 128 + 9) << "the stuck engine was ended";
    EXPECT_EQ(printed.find("lost: "), std::string::npos) << printed;
}

TEST_F(EngineStartUpTest, EngineThatEndsAtOnceFailsTheStartQuickly)
{
    std::string said;
    ASSERT_TRUE(Pack(RunnerFolderWith(FAKE_RUNNER), said)) << said;
    environment_.Set("FAKE_RUNNER_MODE", "exit");

    std::string printed;
    EXPECT_EQ(RunHost(printed), 1) << printed;
    EXPECT_NE(printed.find("start failure shown"), std::string::npos) << printed;
    const long long elapsed = MillisecondsToStart(printed);
    std::printf("a start whose engine ends at once failed after %lld ms\n", elapsed);
    EXPECT_GE(elapsed, 0) << printed;
    // It used to wait out the ready limit twice (60 s); both attempts now end at once.
    EXPECT_LT(elapsed, 5000) << printed;
    EXPECT_EQ(Count(LogText(), runner_ + " ended during start-up [exit status 7]"), 2u) << LogText();
}

TEST_F(EngineStartUpTest, RunnerZipMadeOnWindowsIsPackedUnpackedAndStarted)
{
    const std::string zip = scratch_.Path() + "runner-from-windows.zip";
    ASSERT_TRUE(WriteCraftedZip(zip, {{.name = "Morvane.exe", .content = test::ReadFileText(MORVANE_EXE),
                                       .versionMadeBy = 0x0B14, .externalAttributes = 0x20, .stored = true}}));
    std::string said;
    ASSERT_TRUE(Pack(zip, said)) << said;
    EXPECT_NE(said.find("no executable mode"), std::string::npos) << said;

    std::string printed;
    EXPECT_EQ(RunHost(printed), 0) << printed << LogText();
    EXPECT_NE(printed.find("engine started"), std::string::npos) << printed;
    EXPECT_NE(printed.find("macros added: 2"), std::string::npos) << printed;
    EXPECT_NE(fs::status(runner_).permissions() & fs::perms::owner_exec, fs::perms::none);
    // The version the host reads from the runner is the one the engine carries.
    const std::string version = plat::FileVersion(MORVANE_EXE);
    EXPECT_FALSE(version.empty());
    EXPECT_NE(printed.find("runner version: " + version + "\n"), std::string::npos) << printed;
}

}  // namespace
