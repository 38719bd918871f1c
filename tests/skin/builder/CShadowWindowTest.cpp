/*
 * Checks CShadowWindow, a window attached to an owner that follows the owner's position, size,
 * visibility and enabled state. It paints a glow picture made by DrawGlow with premultiplied
 * colour. The fixture creates a popup owner first and then the shadow for it. Create fails on a
 * second call for the same shadow and on a null owner. Messages are pumped after showing and
 * moving the owner before any check is made.
 */
#include "skin/builder/CShadowWindow.h"

#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/DC.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"

namespace {

class CShadowWindowTest : public testing::Test {
protected:
    // Runs once for the suite, before any fixture creates a window.
    static void SetUpTestSuite() { plat::InitWindowSystem(); }

    void SetUp() override
    {
        ASSERT_TRUE(owner_.Create({"owner", plat::WS_POPUP, 0, plat::Rect::FromSize(100, 80, 300, 200)}));
        ASSERT_TRUE(shadow_.Create(owner_.GetSafeHwnd()));
    }

    plat::Window* Shadow() const { return plat::Window::FromHandle(shadow_.GetSafeHwnd()); }

    plat::Window owner_;
    CShadowWindow shadow_;
};

TEST_F(CShadowWindowTest, FollowsItsOwnerFiveAndSevenPixelsAround)
{
    ASSERT_NE(Shadow(), nullptr);
    EXPECT_FALSE(Shadow()->IsWindowVisible());
    owner_.ShowWindow(plat::SW_SHOW);
    plat::test::Pump(20);
    EXPECT_TRUE(Shadow()->IsWindowVisible());
    // An owner at 100,80 sized 300x200 gives a shadow 5 pixels out on the left and top and 7 on
    // the right and bottom: 95,75 to 400 + 7, 280 + 7.
    EXPECT_EQ(Shadow()->GetWindowRect(), (plat::Rect{95, 75, 407, 287}));

    owner_.SetWindowPos(0, 250, 140, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER);
    plat::test::Pump(20);
    EXPECT_EQ(Shadow()->GetWindowRect(), (plat::Rect{245, 135, 557, 347}));

    // A new size draws the glow again at the new size.
    owner_.SetWindowPos(0, 250, 140, 200, 100, plat::SWP_NOZORDER);
    plat::test::Pump(20);
    EXPECT_EQ(Shadow()->GetWindowRect(), (plat::Rect{245, 135, 457, 247}));
    // The picture is the owner size plus 5 + 7 each way: 200 + 12 = 212 wide and 100 + 12 = 112
    // high.
    EXPECT_EQ(shadow_.GetPicture().Width(), 212);
    EXPECT_EQ(shadow_.GetPicture().Height(), 112);
}

TEST_F(CShadowWindowTest, HidesWithItsOwnerAndGoesWithIt)
{
    owner_.ShowWindow(plat::SW_SHOW);
    plat::test::Pump(10);
    ASSERT_TRUE(Shadow()->IsWindowVisible());
    // Disabling and enabling take effect without a pump, as do hiding and showing below.
    owner_.EnableWindow(false);
    EXPECT_FALSE(Shadow()->IsWindowVisible());
    owner_.EnableWindow(true);
    EXPECT_TRUE(Shadow()->IsWindowVisible());
    owner_.ShowWindow(plat::SW_HIDE);
    EXPECT_FALSE(Shadow()->IsWindowVisible());
    owner_.ShowWindow(plat::SW_SHOW);
    EXPECT_TRUE(Shadow()->IsWindowVisible());

    const plat::HWND shadow = shadow_.GetSafeHwnd();
    // Destroying the owner destroys the shadow window too and clears its handle.
    owner_.DestroyWindow();
    EXPECT_FALSE(plat::IsWindow(shadow));
    EXPECT_EQ(shadow_.GetSafeHwnd(), 0u);
}

TEST(CShadowWindow, ShadowDestroyedBeforeItsOwnerIsForgotten)
{
    plat::InitWindowSystem();
    plat::Window owner;
    ASSERT_TRUE(owner.Create({"owner", plat::WS_POPUP | plat::WS_VISIBLE, 0, plat::Rect::FromSize(10, 10, 50, 50)}));
    plat::HWND shadowHandle = 0;
    {
        CShadowWindow shadow;
        ASSERT_TRUE(shadow.Create(owner.GetSafeHwnd()));
        // A shadow that already has a window refuses a second Create.
        EXPECT_FALSE(shadow.Create(owner.GetSafeHwnd()));
        shadowHandle = shadow.GetSafeHwnd();
    }
    // Leaving the scope destroyed the shadow window. The owner is then moved, hidden and destroyed
    // to check that nothing touches the gone shadow.
    EXPECT_FALSE(plat::IsWindow(shadowHandle));
    owner.SetWindowPos(0, 30, 30, 60, 60, plat::SWP_NOZORDER);
    owner.ShowWindow(plat::SW_HIDE);
    plat::test::Pump(10);
    EXPECT_TRUE(owner.DestroyWindow());
    CShadowWindow orphan;
    EXPECT_FALSE(orphan.Create(0));
}

TEST(CShadowWindow, GlowFadesInAtTheEdgeAndLeavesTheMiddleEmpty)
{
    // 312x212 is the glow for a 300x200 owner. The left and top band is 5 pixels wide, so column 5
    // is inside the empty middle, and alpha rises toward the inner edge of the band.
    const plat::Bitmap glow = CShadowWindow::DrawGlow(312, 212);
    ASSERT_EQ(glow.Width(), 312);
    const auto alpha = [&](int x, int y) { return static_cast<int>(glow.Pixel(x, y) >> 24); };
    EXPECT_EQ(alpha(0, 0), 0);           // rounded corner
    EXPECT_LT(alpha(0, 106), 40);        // outer edge: nearly transparent
    EXPECT_GT(alpha(4, 106), alpha(0, 106));
    EXPECT_GT(alpha(156, 4), 180);       // inner edge of the top band, nearer the green
    EXPECT_EQ(alpha(5, 106), 0);         // inside the band: nothing
    EXPECT_EQ(glow.Pixel(156, 106), 0u);
    // Colour of the band's inner row: premultiplied green.
    const std::uint32_t p = glow.Pixel(156, 4);
    EXPECT_GT((p >> 8) & 0xFF, (p >> 16) & 0xFF);
    EXPECT_GT((p >> 8) & 0xFF, p & 0xFF);
    // A zero width gives a null bitmap.
    EXPECT_TRUE(CShadowWindow::DrawGlow(0, 10).IsNull());
}

TEST_F(CShadowWindowTest, ShotOfAShadowedWindow)
{
    owner_.ShowWindow(plat::SW_SHOW);
    plat::test::Pump(20);
    // What a desktop shows: a light background, the glow at half strength, the owner on top.
    plat::Bitmap desktop(420, 320);
    plat::DC dc(desktop);
    dc.FillSolidRect({0, 0, 420, 320}, plat::RGB(236, 238, 240));
    const plat::Rect shadow = Shadow()->GetWindowRect();
    const plat::Rect owner = owner_.GetWindowRect();
    // The desktop bitmap starts 60 pixels above and left of the owner, so every window rect is
    // shifted by -origin to land in it. The glow is blended with kConstantAlpha applied on top of
    // its per-pixel alpha.
    const plat::Point origin{owner.left - 60, owner.top - 60};
    const plat::Bitmap& glow = shadow_.GetPicture();
    dc.DrawBitmap(shadow.Offset(-origin.x, -origin.y), glow, {0, 0, glow.Width(), glow.Height()},
                  {plat::AC_SRC_OVER, 0, CShadowWindow::kConstantAlpha, plat::AC_SRC_ALPHA});
    dc.FillSolidRect(owner.Offset(-origin.x, -origin.y), plat::RGB(10, 142, 216));
    const plat::Rect band = owner.Offset(-origin.x, -origin.y);
    dc.FillSolidRect({band.left, band.top, band.right, band.top + 30}, plat::RGB(0, 106, 180));
    test::SaveShot(desktop, "shadow.png");
    // Left of the owner the glow tints the background green; far away nothing changes.
    const std::uint32_t nearLeft = desktop.Pixel(band.left - 2, band.top + 100);
    EXPECT_LT((nearLeft >> 16) & 0xFF, 230u);
    EXPECT_GT((nearLeft >> 8) & 0xFF, (nearLeft >> 16) & 0xFF);
    // 5,5 lies far from the glow and keeps the fill colour 236,238,240 at full alpha.
    EXPECT_EQ(desktop.Pixel(5, 5), 0xFFECEEF0u);
}

}  // namespace
