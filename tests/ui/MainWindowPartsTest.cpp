/*
 * Tests three small parts of the main window: the layout computed from a settings page area, which
 * macros MacroActivity counts as running, and the handles that posted_text gives for texts carried
 * in window messages.
 */
#include <gtest/gtest.h>

#include <limits>

#include "ui/MacroActivity.h"
#include "ui/MainWindowLayout.h"
#include "ui/PostedText.h"

namespace {

struct LayoutCase {
    plat::Size pageArea;
    int band, oldClientWidth, tabHeight;
    plat::Size page;
    plat::Size window;
    int shift;
};

TEST(MainWindowLayout, TheWindowFitsTheLargestSettingsWindow)
{
    // An area of int max comes back as an 8192 x 8193 page, so adding the frame and tab heights
    // stays in range.
    constexpr int kHuge = std::numeric_limits<int>::max();
    // In every case the window is the page plus 2 wide and the page plus 31 plus the tab height
    // tall. The shift is the window width less the old client width less one: 802 − 640 − 1 = 161.
    const LayoutCase cases[] = {
        // 800 x 200 settings windows: the height comes from the minimum 246.
        {{800, 246}, 0, 640, 0, {800, 246}, {802, 277}, 161},
        {{605, 245}, 1, 640, 0, {605, 246}, {607, 277}, -34},
        // A shown tab strip adds its height.
        {{605, 246}, 0, 640, 28, {605, 246}, {607, 305}, -34},
        // Whatever size an engine gives, the page is one a screen can hold.
        {{kHuge, kHuge}, 1, 640, 28, {8192, 8193}, {8194, 8252}, 7553},
    };
    for (const LayoutCase& c : cases) {
        const MainWindowLayout layout = ComputeMainWindowLayout(c.pageArea, c.band, c.oldClientWidth, c.tabHeight);
        EXPECT_EQ(layout.page, c.page) << c.pageArea.cx << "x" << c.pageArea.cy;
        EXPECT_EQ(layout.window, c.window) << c.pageArea.cx << "x" << c.pageArea.cy;
        EXPECT_EQ(layout.captionButtonsShift, c.shift);
        EXPECT_EQ(layout.tabHeight, c.tabHeight);
    }
}

TEST(MacroActivity, AMacroRunsFromItsStartUntilItsEndPausedOrNot)
{
    MacroActivity activity;
    EXPECT_FALSE(activity.AnyRunning());
    // OnStatus answers whether any macro still runs after the change, and a paused macro still
    // counts as running.
    EXPECT_TRUE(activity.OnStatus("a", MacroActivity::kStarted));
    EXPECT_TRUE(activity.OnStatus("b", MacroActivity::kStarted));
    EXPECT_TRUE(activity.OnStatus("a", MacroActivity::kPaused));
    EXPECT_TRUE(activity.OnStatus("a", MacroActivity::kEnded));
    EXPECT_TRUE(activity.OnStatus("b", MacroActivity::kContinued));
    // b was the last macro running.
    EXPECT_FALSE(activity.OnStatus("b", MacroActivity::kEnded));
    // An unknown status for an unknown macro leaves nothing running.
    EXPECT_FALSE(activity.OnStatus("c", 99));
}

TEST(PostedText, ATextIsTakenOnce)
{
    // Keep hands out distinct nonzero handles. Take returns the text and drops it, so a second
    // Take, or a Take of handle 0, gives an empty string.
    const plat::WPARAM first = posted_text::Keep("one");
    const plat::WPARAM second = posted_text::Keep("two");
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(posted_text::Take(second), "two");
    EXPECT_EQ(posted_text::Take(first), "one");
    EXPECT_EQ(posted_text::Take(first), "");
    EXPECT_EQ(posted_text::Take(0), "");
}

}  // namespace
