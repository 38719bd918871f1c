#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "DemoScreen.h"
#include "PackedProgram.h"
#include "support/PrivateDisplay.h"
#include "support/WaitUntil.h"

// The packed demo on a private X display, driven as a person would drive it.
namespace e2e {

using namespace std::chrono_literals;

// Generous: the tests share two cores with sanitizers and whatever else runs.
constexpr auto kStartTimeout = 60s;
constexpr auto kStepTimeout = 20s;

constexpr int kExitClosed = 0;
constexpr int kExitEngineNotStarted = 2;
constexpr int kExitEngineEnded = 3;

constexpr int kRegister = 1;
constexpr int kRunMacro = 3;
constexpr int kShowSetupWindow = 14;
constexpr int kTaskbarTip = 17;
constexpr int kSaveOrRestore = 19;
constexpr int kFlipState = 21;
constexpr int kStopMacro = 6;

class EndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(display_.Get(), nullptr) << "no private X display: is Xvfb installed (scripts/setup-deps)?";
        x_ = xdrive::Display::Open(display_.Name());
        ASSERT_TRUE(x_ && x_->HasXTest());
    }

    // Packs and starts the demo; waits for its main window.
    void Launch(const PackageChoice& choice = {})
    {
        program_.emplace(choice);
        ASSERT_EQ(program_->PackError(), "");
        ASSERT_TRUE(program_->Start(display_.Name()));
        screen_.emplace(*x_, program_->Pid());
        ASSERT_TRUE(screen_->WaitForMainWindow(kStartTimeout)) << program_->EngineLog();
    }

    void ShowScriptPage(int tab)
    {
        ASSERT_TRUE(screen_->WaitForScriptPages(3, kStepTimeout));
        const auto before = screen_->ShownScriptPage();
        screen_->ClickTab(tab);
        ASSERT_TRUE(WaitFor([&] {
            const auto shown = screen_->ShownScriptPage();
            return shown && (!before || shown->id != before->id);
        }));
    }

    // Looks again every 50 ms: each look asks the X server or reads the program's files.
    template <typename Check>
    static bool WaitFor(Check check, std::chrono::milliseconds timeout = kStepTimeout)
    {
        return test::WaitUntil(check, timeout, 50ms);
    }

    int Count(int type, bool received = true) const
    {
        int count = 0;
        for (const auto& entry : program_->Transcript())
            count += entry.type == type && entry.received == received ? 1 : 0;
        return count;
    }

    // After the program has gone: its engine follows, and nothing of theirs stays.
    void ExpectNothingLeftBehind()
    {
        std::vector<std::string> left;
        WaitFor([&] { return (left = program_->LeftBehind()).empty(); });
        EXPECT_EQ(left, std::vector<std::string>{});
    }

    // With the pointer on a tab, the strip's tooltip shows under it and must show its text
    // at once, not a black box for its whole life.
    void ExpectTheTabTipPainted(int tab)
    {
        screen_->HoverTab(tab);
        const auto tip = screen_->WaitForTabTip(2500ms);
        ASSERT_TRUE(tip) << "no tooltip under the tab";
        double black = 1;
        EXPECT_TRUE(WaitFor(
            [&] {
                const auto pixels = x_->Capture(tip->box);
                std::size_t dark = 0;
                for (std::size_t i = 0; i + 3 < pixels.size(); i += 4)
                    dark += (pixels[i] | pixels[i + 1] | pixels[i + 2]) == 0 ? 1 : 0;
                black = pixels.empty() ? 1 : static_cast<double>(dark) / static_cast<double>(pixels.size() / 4);
                return black < 0.2;
            },
            1500ms))
            << "the tooltip stays " << black * 100 << "% black";
    }

    test::PrivateDisplay display_;
    std::optional<xdrive::Display> x_;
    std::optional<PackedProgram> program_;
    std::optional<DemoScreen> screen_;
};

}  // namespace e2e
