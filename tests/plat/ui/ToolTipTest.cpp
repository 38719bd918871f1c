/*
 * Drives a ToolTip with simulated mouse input. A tool added with AddTool shows its text after the
 * initial delay, and it hides on leaving, a click, the autopop delay, deactivation or another
 * window becoming active. SetUp builds a 300×200 parent, a 100×40 child tool at (10, 10) with id
 * 9002, and an always-tip ToolTip with a 10 ms initial delay. test::ShownToolTip reports the text
 * on screen, empty when none is shown. TearDown moves the mouse away so that no tip carries over
 * into the next test.
 */
#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/TestInput.h"
#include "plat/ui/ToolTip.h"
#include "plat/ui/Window.h"

namespace plat {
namespace {

class ToolTipTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitWindowSystem();
        ASSERT_TRUE(parent_.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 300, 200)}));
        ASSERT_TRUE(tool_.Create({"", WS_CHILD | WS_VISIBLE, 0, Rect::FromSize(10, 10, 100, 40), parent_.GetSafeHwnd(), 9002}));
        ASSERT_TRUE(tip_.Create(parent_.GetSafeHwnd(), TTS_ALWAYSTIP));
        // The 10 ms initial delay keeps each wait in Showing short.
        tip_.SetDelayTime(TTDT_INITIAL, 10);
    }
    void TearDown() override { test::MouseAway(); }
    HWND Tool() const { return tool_.GetSafeHwnd(); }
    // Polls until the shown text equals text, so Showing("") waits for the tip to disappear.
    static bool Showing(const std::string& text) {
        return test::WaitUntil([&] { return test::ShownToolTip() == text; });
    }
    // Nothing shows for well past the initial delay.
    static bool StaysHidden() {
        // 100 ms of pumping is ten times the 10 ms initial delay, long enough for a tip that was
        // going to show.
        test::Pump(100);
        return test::ShownToolTip().empty();
    }

    Window parent_;
    Window tool_;
    ToolTip tip_;
};

TEST_F(ToolTipTest, RestingOnAToolShowsItsTextUntilTheMouseLeaves) {
    ASSERT_TRUE(tip_.AddTool(Tool(), "关闭"));
    // A second whole-window tool for the same window is refused.
    EXPECT_FALSE(tip_.AddTool(Tool(), "again"));
    test::MouseMove(Tool(), {5, 5});
    ASSERT_TRUE(Showing("关闭"));
    // Changing the text while the tip is up updates the tip on screen, not just the stored text.
    tip_.UpdateTipText("最小化", Tool());
    EXPECT_TRUE(Showing("最小化"));
    EXPECT_EQ(tip_.GetText(Tool()), "最小化");
    test::MouseAway();
    EXPECT_TRUE(Showing(""));
}

TEST_F(ToolTipTest, AClickEndsTheTipUntilTheMouseComesBack) {
    ASSERT_TRUE(tip_.AddTool(Tool(), "启动"));
    test::MouseMove(Tool(), {5, 5});
    ASSERT_TRUE(Showing("启动"));
    test::MouseDown(Tool(), {5, 5});
    test::MouseUp(Tool(), {5, 5});
    EXPECT_TRUE(Showing(""));
    // After a click, moving within the tool does not bring the tip back. The mouse must leave the
    // tool, here onto the parent, and come back.
    test::MouseMove(Tool(), {6, 6});
    EXPECT_TRUE(StaysHidden());
    test::MouseMove(parent_.GetSafeHwnd(), {200, 150});
    test::MouseMove(Tool(), {5, 5});
    EXPECT_TRUE(Showing("启动"));
}

TEST_F(ToolTipTest, TheAutoPopDelayHidesTheTip) {
    // With a 400 ms autopop, the tip hides by itself while the mouse rests. Moving inside the same
    // tool afterwards does not show it again.
    tip_.SetDelayTime(TTDT_AUTOPOP, 400);
    ASSERT_TRUE(tip_.AddTool(Tool(), "提示"));
    test::MouseMove(Tool(), {5, 5});
    ASSERT_TRUE(Showing("提示"));
    EXPECT_TRUE(Showing(""));
    test::MouseMove(Tool(), {7, 7});
    EXPECT_TRUE(StaysHidden());
}

TEST_F(ToolTipTest, RectangleToolsOnlyCoverTheirPart) {
    // These are left, top, right, bottom in the tool's client coordinates. x = 50 falls in the gap
    // between 40 and 60, and x = 70 falls inside the right rectangle.
    const Rect left{0, 0, 40, 30};
    const Rect right{60, 0, 100, 30};
    ASSERT_TRUE(tip_.AddTool(Tool(), "左", &left, 1));
    ASSERT_TRUE(tip_.AddTool(Tool(), "右", &right, 2));
    test::MouseMove(Tool(), {50, 10});
    EXPECT_TRUE(StaysHidden());
    test::MouseMove(Tool(), {70, 10});
    ASSERT_TRUE(Showing("右"));
    test::MouseMove(Tool(), {10, 10});
    EXPECT_TRUE(Showing("左"));
    // Removing id 1 while its tip is up hides the tip. One tool remains, and the old left area now
    // shows nothing.
    tip_.DelTool(Tool(), 1);
    EXPECT_EQ(tip_.GetToolCount(), 1);
    EXPECT_TRUE(Showing(""));
    test::MouseMove(Tool(), {12, 12});
    EXPECT_TRUE(StaysHidden());
}

TEST_F(ToolTipTest, AnInactiveTooltipShowsNothing) {
    ASSERT_TRUE(tip_.AddTool(Tool(), "关闭"));
    tip_.Activate(false);
    test::MouseMove(Tool(), {5, 5});
    EXPECT_TRUE(StaysHidden());
    tip_.Activate(true);
    // After reactivation the tip needs the mouse to leave and re-enter the tool.
    test::MouseMove(parent_.GetSafeHwnd(), {200, 150});
    test::MouseMove(Tool(), {5, 5});
    EXPECT_TRUE(Showing("关闭"));
}

TEST_F(ToolTipTest, WithoutAlwaysTipOnlyTheActiveWindowShowsTips) {
    // Created without TTS_ALWAYSTIP, this tip shows only while its owner is the active window.
    ToolTip plain;
    ASSERT_TRUE(plain.Create(parent_.GetSafeHwnd()));
    plain.SetDelayTime(TTDT_INITIAL, 10);
    ASSERT_TRUE(plain.AddTool(Tool(), "标签"));
    Window other;
    ASSERT_TRUE(other.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(300, 0, 50, 50)}));
    other.SetForegroundWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return GetActiveWindow() == other.GetSafeHwnd(); }));
    test::MouseMove(Tool(), {5, 5});
    EXPECT_TRUE(StaysHidden());
    parent_.SetForegroundWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return GetActiveWindow() == parent_.GetSafeHwnd(); }));
    test::MouseMove(parent_.GetSafeHwnd(), {200, 150});
    test::MouseMove(Tool(), {5, 5});
    EXPECT_TRUE(Showing("标签"));
}

TEST_F(ToolTipTest, DelayTimes) {
    ToolTip tip;
    // AddTool fails before Create, and a second Create fails as well.
    EXPECT_FALSE(tip.AddTool(Tool(), "not created"));
    ASSERT_TRUE(tip.Create(0));
    EXPECT_FALSE(tip.Create(0));
    // TTDT_AUTOMATIC sets all three delays from one value: 300 gives initial 300, reshow 60 (a
    // fifth) and autopop 3000 (ten times).
    tip.SetDelayTime(TTDT_AUTOMATIC, 300);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 300);
    EXPECT_EQ(tip.GetDelayTime(TTDT_RESHOW), 60);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 3000);
    // A negative value puts the initial delay back to 500.
    tip.SetDelayTime(TTDT_INITIAL, -1);
    EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 500);
    // Type 7 is not a known delay, so nothing changes and autopop stays 3000.
    tip.SetDelayTime(7, 1);
    EXPECT_EQ(tip.GetDelayTime(TTDT_AUTOPOP), 3000);
}

}  // namespace
}  // namespace plat
