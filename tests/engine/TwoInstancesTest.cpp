// Two packed programs started at the same instant, again and again: each must find a whole
// runner and a working engine.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "PackedHostTest.h"
#include "ipc/IpcTestSupport.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using TwoInstancesTest = enginetest::PackedHostTest;

TEST_F(TwoInstancesTest, StartedTogetherBothGetAWholeRunnerAndAWorkingEngine)
{
    constexpr int kRounds = 20;
    std::string said;
    ASSERT_TRUE(Pack(RunnerFolderWith(MORVANE_EXE), said)) << said;
    const std::string engine = test::ReadFileText(MORVANE_EXE);
    const std::string go = scratch_.Path() + "go";
    const std::string hold = scratch_.Path() + "hold";
    const std::string outputs[] = {scratch_.Path() + "first.out", scratch_.Path() + "second.out"};

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // Last round's words must not pass for this round's.
        for (const std::string& path : {go, outputs[0], outputs[1]})
            fs::remove(path);
        scratch_.Write("hold", "");
        plat::Process first = StartHost(outputs[0], go, hold);
        plat::Process second = StartHost(outputs[1], go, hold);
        scratch_.Write("go", "");

        const auto printed = [&](int which) { return test::ReadFileText(outputs[which]); };
        const auto done = [&](int which) {
            const std::string text = printed(which);
            return text.find("engine started after") != std::string::npos ||
                   text.find("engine failed after") != std::string::npos;
        };
        EXPECT_TRUE(test::WaitUntil([&] { return done(0) && done(1); }, 120s));
        for (int which : {0, 1}) {
            EXPECT_NE(printed(which).find("engine started"), std::string::npos) << printed(which) << LogText();
            EXPECT_NE(printed(which).find("macros added: 2"), std::string::npos) << printed(which);
        }
        EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u) << "one engine serves both";
        EXPECT_TRUE(test::ReadFileText(runner_) == engine) << "the runner is whole";
        EXPECT_NE(fs::status(runner_).permissions() & fs::perms::owner_exec, fs::perms::none);

        fs::remove(hold);
        EXPECT_EQ(first.Wait(60s), 0);
        EXPECT_EQ(second.Wait(60s), 0);
        ASSERT_TRUE(test::WaitUntil([&] { return EngineGone(); }, 10s));
        if (HasFailure())
            break;
    }
}

}  // namespace
