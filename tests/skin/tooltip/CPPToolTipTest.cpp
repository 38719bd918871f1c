/*
 * Tests the balloon tooltip window. It covers placement beside a point, flipping near the edges of
 * the work area, the balloon region, delay settings, auto-hide against sticky tips, and painting
 * of marked-up text. The fixture opens a visible popup owner that spans the work area at the
 * origin. Each test creates its tips on that owner with Create, then shows them through ShowAt.
 * ShowAt turns the screen point into the owner's client coordinates, because ShowHelpTooltip takes
 * a client point.
 */
#include "skin/tooltip/CPPToolTip.h"

#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/DC.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "plat/ui/WorkArea.h"
#include "skin/SkinShots.h"

namespace {

class CPPToolTipTest : public testing::Test {
protected:
    // The window system is started once for the whole suite, before any fixture creates a window.
    static void SetUpTestSuite() { plat::InitWindowSystem(); }

    void SetUp() override
    {
        screen_ = plat::GetWorkArea({0, 0});
        // An empty work area would make every placement bound below meaningless.
        ASSERT_FALSE(screen_.IsEmpty());
        // The owner covers the whole work area, so each test point falls inside its client area.
        ASSERT_TRUE(parent_.Create({"owner", plat::WS_POPUP | plat::WS_VISIBLE, 0,
                                    plat::Rect::FromSize(screen_.left, screen_.top, screen_.Width(), screen_.Height())}));
    }

    // Shows `text` at the screen point `at` and returns the tip's window rectangle.
    plat::Rect ShowAt(CPPToolTip& tip, plat::Point at, std::string_view text)
    {
        tip.ShowHelpTooltip(parent_.ScreenToClient(at), text);
        return tip.GetWindowRect();
    }

    plat::Rect screen_;
    plat::Window parent_;
};

TEST_F(CPPToolTipTest, ShowsBelowAndRightOfThePointWithRoomForTheAnchor)
{
    CPPToolTip tip;
    ASSERT_TRUE(tip.Create(parent_.GetSafeHwnd()));
    const plat::Point at{screen_.left + 100, screen_.top + 100};
    const plat::Rect r = ShowAt(tip, at, "脚本一");
    EXPECT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(tip.GetDirection(), CPPToolTip::kBelowRight);
    // By default the window's top sits on the point, and its left edge is 14 pixels left of the
    // point, so the anchor column of the window lies over the point.
    EXPECT_EQ(r.top, at.y);
    EXPECT_EQ(r.left, at.x - 14);
    EXPECT_GT(r.Width(), 30);
    EXPECT_EQ(tip.GetText(), "脚本一");
    // The balloon's shape is the body alone without the anchor style.
    EXPECT_FALSE(tip.GetBalloonRegion().Contains({14, 0}));
    EXPECT_TRUE(tip.GetBalloonRegion().Contains({14, 9}));
}

struct EdgeCase {
    const char* name;
    int fromRight;   // distance of the point from the right edge (0: far from it)
    int fromBottom;  // the same for the bottom edge
    // The direction constant the tip must pick for this position.
    int direction;

    friend void PrintTo(const EdgeCase& c, std::ostream* out) { *out << c.name; }
};

class CPPToolTipEdges : public CPPToolTipTest, public testing::WithParamInterface<EdgeCase> {};

TEST_P(CPPToolTipEdges, FlipToTheOtherSideOfThePoint)
{
    const EdgeCase c = GetParam();
    CPPToolTip tip;
    ASSERT_TRUE(tip.Create(parent_.GetSafeHwnd(), CPPToolTip::kStyleAnchor | CPPToolTip::kStyleRounded));
    // A zero distance places the point 50 pixels in from the left or top instead.
    const plat::Point at{c.fromRight ? screen_.right - c.fromRight : screen_.left + 50,
                         c.fromBottom ? screen_.bottom - c.fromBottom : screen_.top + 50};
    const plat::Rect r = ShowAt(tip, at, "A tab title that is rather long");
    EXPECT_EQ(tip.GetDirection(), c.direction);
    // Whatever direction is chosen, the whole window stays inside the work area.
    EXPECT_LE(r.right, screen_.right);
    EXPECT_LE(r.bottom, screen_.bottom);
    EXPECT_GE(r.left, screen_.left);
    EXPECT_GE(r.top, screen_.top);
    // The anchor's tip touches the point.
    const plat::Point tipInWindow{at.x - r.left, at.y - r.top};
    // For tips below the point, the point is on row 0. For tips above it, the point is at the
    // window's bottom edge, so the probe steps up one row into the body.
    const plat::Point probe{tipInWindow.x, tipInWindow.y == 0 ? 0 : tipInWindow.y - 1};
    EXPECT_TRUE(tip.GetBalloonRegion().Contains(probe)) << probe.x << "," << probe.y;
}

// The long text makes the tip too wide to open rightward 20 pixels from the right edge, and too
// tall to open downward 10 pixels from the bottom. The corner case needs both flips. Each case's
// name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(Cases, CPPToolTipEdges,
                         testing::Values(EdgeCase{"Free", 0, 0, CPPToolTip::kBelowRight},
                                         EdgeCase{"RightEdge", 20, 0, CPPToolTip::kBelowLeft},
                                         EdgeCase{"BottomEdge", 0, 10, CPPToolTip::kAboveRight},
                                         EdgeCase{"Corner", 20, 10, CPPToolTip::kAboveLeft}),
                         [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(CPPToolTipTest, DelayTimesOnlyForAutoPopAndInitial)
{
    CPPToolTip tip;
    EXPECT_EQ(tip.GetDelayTime(CPPToolTip::kDelayInitial), 500);
    EXPECT_EQ(tip.GetDelayTime(CPPToolTip::kDelayAutoPop), 3000);
    // Codes 1 and 0 are neither initial nor auto-pop, so they leave both delays unchanged.
    tip.SetDelayTime(1, 10);
    tip.SetDelayTime(0, 10);
    EXPECT_EQ(tip.GetDelayTime(CPPToolTip::kDelayInitial), 500);
    EXPECT_EQ(tip.GetDelayTime(CPPToolTip::kDelayAutoPop), 3000);
    // As the assertions below show, code 3 sets the initial delay and code 2 sets the auto-pop
    // delay.
    tip.SetDelayTime(3, 3000);
    tip.SetDelayTime(2, 40);
    EXPECT_EQ(tip.GetDelayTime(CPPToolTip::kDelayInitial), 3000);
    EXPECT_EQ(tip.GetDelayTime(CPPToolTip::kDelayAutoPop), 40);
}

TEST_F(CPPToolTipTest, HidesAfterTheAutoPopDelayUnlessSticky)
{
    CPPToolTip plain;
    CPPToolTip sticky;
    ASSERT_TRUE(plain.Create(parent_.GetSafeHwnd()));
    ASSERT_TRUE(sticky.Create(parent_.GetSafeHwnd(), CPPToolTip::kStyleSticky));
    plain.SetDelayTime(CPPToolTip::kDelayAutoPop, 30);
    sticky.SetDelayTime(CPPToolTip::kDelayAutoPop, 30);
    ShowAt(plain, {screen_.left + 40, screen_.top + 40}, "plain");
    ShowAt(sticky, {screen_.left + 40, screen_.top + 140}, "sticky");
    // With a 30 ms auto-pop delay, the plain tip must hide by itself within two seconds.
    EXPECT_TRUE(plat::test::WaitUntil([&] { return !plain.IsWindowVisible(); }, 2000));
    // The sticky tip ignores the same delay and stays until Hide is called.
    EXPECT_TRUE(sticky.IsWindowVisible());
    sticky.Hide();
    EXPECT_FALSE(sticky.IsWindowVisible());
    ShowAt(sticky, {screen_.left + 40, screen_.top + 140}, "again");
    EXPECT_TRUE(sticky.IsWindowVisible());
    // Showing empty text hides the tip instead of showing an empty balloon.
    ShowAt(sticky, {screen_.left + 40, screen_.top + 140}, "");
    EXPECT_FALSE(sticky.IsWindowVisible());
}

TEST_F(CPPToolTipTest, PaintsTheTextInsideItsFrame)
{
    CPPToolTip tip;
    ASSERT_TRUE(tip.Create(parent_.GetSafeHwnd(), CPPToolTip::kStyleAnchor | CPPToolTip::kStyleRounded));
    ShowAt(tip, {screen_.left + 60, screen_.top + 60},
           "<b>脚本一</b>: 启动 F10<br><hr><al_c><ct=#2070C0>暂停</ct> <u>F11</u> <s>F12</s><t>x");
    // Messages are pumped so the tip paints before the capture.
    plat::test::Pump(20);
    auto shot = plat::CaptureWindow(tip.GetSafeHwnd());
    ASSERT_TRUE(shot);
    // Outside the balloon's shape nothing shows.
    plat::Bitmap shaped(shot->Width(), shot->Height());
    int dark = 0;
    int blue = 0;
    for (int y = 0; y < shot->Height(); ++y) {
        for (int x = 0; x < shot->Width(); ++x) {
            if (!tip.GetBalloonRegion().Contains({x, y}))
                continue;
            const std::uint32_t p = shot->Pixel(x, y);
            shaped.SetPixel(x, y, p);
            const int r = (p >> 16) & 0xFF;
            const int g = (p >> 8) & 0xFF;
            const int b = p & 0xFF;
            // Near-black pixels come from the frame and the plain text. Pixels with strong blue
            // and low red come from the run coloured #2070C0.
            dark += r < 90 && g < 90 && b < 90;
            blue += b > 150 && r < 80;
        }
    }
    EXPECT_GT(dark, 40);  // the text and the frame
    EXPECT_GT(blue, 5);   // the coloured run
    // The captured corner pixel must be fully opaque.
    EXPECT_EQ(shot->Pixel(0, 0) >> 24, 0xFFu);
    test::SaveShot(shaped, "tooltip.png");
}

}  // namespace
