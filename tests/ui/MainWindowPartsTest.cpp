#include <gtest/gtest.h>

#include "ui/MacroActivity.h"
#include "ui/MainWindowLayout.h"
#include "ui/PostedText.h"

namespace {

struct LayoutCase {
    int pageWidth, pageHeight, oldClientWidth, tabHeight;
    plat::Size window;
    int shift;
};

TEST(MainWindowLayout, TheWindowFitsTheLargestSettingsWindow)
{
    const LayoutCase cases[] = {
        // 800 x 200 settings windows: the height comes from the minimum 246.
        {800, 246, 640, 0, {802, 277}, 161},
        {605, 246, 640, 0, {607, 277}, -34},
        // A shown tab strip adds its height.
        {605, 246, 640, 28, {607, 305}, -34},
    };
    for (const LayoutCase& c : cases) {
        const MainWindowLayout layout = ComputeMainWindowLayout(c.pageWidth, c.pageHeight, c.oldClientWidth, c.tabHeight);
        EXPECT_EQ(layout.window, c.window) << c.pageWidth << "x" << c.pageHeight;
        EXPECT_EQ(layout.captionButtonsShift, c.shift);
        EXPECT_EQ(layout.tabHeight, c.tabHeight);
    }
}

TEST(MacroActivity, AMacroRunsFromItsStartUntilItsEndPausedOrNot)
{
    MacroActivity activity;
    EXPECT_FALSE(activity.AnyRunning());
    EXPECT_TRUE(activity.OnStatus("a", MacroActivity::kStarted));
    EXPECT_TRUE(activity.OnStatus("b", MacroActivity::kStarted));
    EXPECT_TRUE(activity.OnStatus("a", MacroActivity::kPaused));
    EXPECT_TRUE(activity.OnStatus("a", MacroActivity::kEnded));
    EXPECT_TRUE(activity.OnStatus("b", MacroActivity::kContinued));
    EXPECT_FALSE(activity.OnStatus("b", MacroActivity::kEnded));
    EXPECT_FALSE(activity.OnStatus("c", 99));
}

TEST(PostedText, ATextIsTakenOnce)
{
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
