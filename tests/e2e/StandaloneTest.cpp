#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "EndToEnd.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;

// Names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The runtimes in a cache folder: one per content, and nothing half made beside them.
std::vector<std::string> Runtimes(const std::string& cache)
{
    std::vector<std::string> names = Names(cache + "talven");
    std::erase(names, "runtime.lock");
    return names;
}

TEST_F(EndToEnd, RunsInAnEmptyRootWithNothingOfTheSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an empty root needs root (mount, chroot)";
    Launch({.emptyRoot = true});
    screen_->Screenshot(screen_->Main(), "empty-root");

    // A macro runs through the engine, which runs on the carried libraries too.
    ShowScriptPage(1);
    screen_->Screenshot(screen_->Main(), "empty-root-counter-page");
    screen_->ClickButton(DemoScreen::kStart);
    ASSERT_TRUE(program_->WaitForTranscript(Notice(1))) << "started";
    ASSERT_TRUE(program_->WaitForTranscript(Notice(4))) << "ended";
    EXPECT_EQ(program_->EngineProcesses().size(), 1u) << "the engine's file is its own";

    screen_->ClickClose();
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
    ExpectNothingLeftBehind();
    EXPECT_EQ(Names(program_->Root()), (std::vector<std::string>{"demo", "dev", "proc", "tmp"}));
    EXPECT_EQ(Runtimes(program_->CacheFolder()).size(), 1u);
}

TEST_F(EndToEnd, TwoStartsAtOnceWithAnEmptyCacheShareOneRuntime)
{
    program_.emplace(PackageChoice{.ownCache = true});
    ASSERT_EQ(program_->PackError(), "");
    ASSERT_TRUE(program_->Start(display_.Name()));
    auto second = program_->StartAgain();
    ASSERT_TRUE(second);

    screen_.emplace(*x_, program_->Pid());
    DemoScreen secondScreen(*x_, second->Id());
    EXPECT_TRUE(screen_->WaitForMainWindow(kStartTimeout)) << program_->EngineLog();
    EXPECT_TRUE(secondScreen.WaitForMainWindow(kStartTimeout)) << program_->EngineLog();
    EXPECT_EQ(Runtimes(program_->CacheFolder()).size(), 1u);
    for (const std::string& name : Runtimes(program_->CacheFolder()))
        EXPECT_TRUE(name.starts_with("runtime-")) << name;

    // The two windows lie on each other: the second goes as a logout would end it.
    ASSERT_EQ(::kill(second->Id(), SIGTERM), 0);
    EXPECT_EQ(second->Wait(kStepTimeout), kExitClosed);
    screen_->ClickClose();
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
    ExpectNothingLeftBehind();
}

TEST_F(EndToEnd, AQuitSignalWhileTheRuntimeIsUnpackedEndsLikeAClose)
{
    // Signalled once it has begun to unpack its runtime, the first start ends with the status
    // of a close, and the next start finds a whole runtime and nothing half made.
    program_.emplace(PackageChoice{.ownCache = true});
    ASSERT_EQ(program_->PackError(), "");
    ASSERT_TRUE(program_->Start(display_.Name()));
    ASSERT_TRUE(test::WaitUntil([&] { return !Runtimes(program_->CacheFolder()).empty(); }, kStartTimeout, 1ms));
    const auto unpacking = Runtimes(program_->CacheFolder());
    ASSERT_EQ(::kill(program_->Pid(), SIGTERM), 0);
    std::printf("signalled while the cache held %s\n", unpacking.front().c_str());
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);

    auto again = program_->StartAgain();
    ASSERT_TRUE(again);
    DemoScreen screen(*x_, again->Id());
    EXPECT_TRUE(screen.WaitForMainWindow(kStartTimeout)) << program_->EngineLog();
    const auto runtimes = Runtimes(program_->CacheFolder());
    ASSERT_EQ(runtimes.size(), 1u);
    EXPECT_TRUE(runtimes[0].starts_with("runtime-")) << runtimes[0];
    ASSERT_EQ(::kill(again->Id(), SIGTERM), 0);
    EXPECT_EQ(again->Wait(kStepTimeout), kExitClosed);
}

}  // namespace
