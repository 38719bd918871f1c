// Two device pixels to a point, as on a screen of twice the density: pictures come from
// their "@2x" companions where the skin has them. A test program of its own, because the
// ratio is read once, when the window system starts.
#include <gtest/gtest.h>

#include <cstdlib>

#include "plat/ui/SystemMetrics.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinLog.h"
#include "skin/SkinTestDialog.h"

namespace {

const bool scaled = setenv("QT_SCALE_FACTOR", "2", 1) == 0;

using test::Rgb;

constexpr std::uint32_t kOneX = 0x00FF00;
constexpr std::uint32_t kTwoX = 0xFF00FF;

struct Case {
    const char* what;
    test::SkinPictures pictures;
    std::uint32_t shown;
    bool reported;  // the skin's author is told of a companion that does not fit
};

TEST(DetailedPictures, ComeFromTheirCompanionWhenItFits)
{
    ASSERT_TRUE(scaled);
    const Case cases[] = {
        {"companion of twice the size", {{"bg.png", test::SolidPng(4, 4, 0xFF00FF00)}, {"bg@2x.png", test::SolidPng(8, 8, 0xFFFF00FF)}}, kTwoX, false},
        {"no companion: the picture scaled up", {{"bg.png", test::SolidPng(4, 4, 0xFF00FF00)}}, kOneX, false},
        {"companion of another size", {{"bg.png", test::SolidPng(4, 4, 0xFF00FF00)}, {"bg@2x.png", test::SolidPng(6, 8, 0xFFFF00FF)}}, kOneX, true},
        {"companion that is no picture", {{"bg.png", test::SolidPng(4, 4, 0xFF00FF00)}, {"bg@2x.png", {'x', 'y'}}}, kOneX, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const test::SkinLog log;
        test::UseDialogSkin(R"(<Dialog Size="100,60" BackGroundColor="10,142,216"><Container>)"
                            R"(<Label ControlId="5" Pos="20,10" ControlSize="0,0,40,20" LabelBackPicture="bg.png"/>)"
                            R"(</Container></Dialog>)",
                            c.pictures);
        const auto dialog = test::OpenDialog();
        ASSERT_EQ(plat::DevicePixelRatio(), 2.0);
        const plat::Bitmap shot = test::Capture(dialog->GetSafeHwnd());
        ASSERT_EQ(shot.Width(), 2 * dialog->GetClientRect().Width());
        // Inside the label, in device pixels.
        EXPECT_EQ(Rgb(shot, 2 * 30, 2 * 20), c.shown);
        const bool reported = !log.Messages().empty() && log.Messages()[0].find("bg@2x.png") != std::string::npos;
        EXPECT_EQ(reported, c.reported) << (log.Messages().empty() ? "" : log.Messages()[0]);
        dialog->DestroyWindow();
    }
}

// Check boxes, buttons, the tab strip and the slider draw off screen before they copy to
// the window: their pictures keep the companion's detail on the way.
TEST(DetailedPictures, ReachTheScreenFromControlsDrawnOffScreen)
{
    test::UseDialogSkin(R"(<Dialog Size="100,60" BackGroundColor="10,142,216"><Container>)"
                        R"(<CheckBox ControlId="5" Pos="20,10" ControlSize="0,0,60,30" CheckBoxPic="box.png"/>)"
                        R"(</Container></Dialog>)",
                        {{"box.png", test::SolidPng(8 * 16, 16, 0xFF00FF00)},
                         {"box@2x.png", test::SolidPng(8 * 32, 32, 0xFFFF00FF)}});
    const auto dialog = test::OpenDialog();
    const plat::Bitmap shot = test::Capture(dialog->GetSafeHwnd());
    const plat::Window* control = plat::Window::FromHandle(dialog->FindControlWindow(5));
    ASSERT_NE(control, nullptr);
    const plat::Rect box = control->GetRectInParent();
    // The middle of the box, whatever frame it shows: every frame is the same colour.
    EXPECT_EQ(Rgb(shot, 2 * (box.left + 10), 2 * (box.top + box.Height() / 2)), kTwoX);
    dialog->DestroyWindow();
}

// Every picture of the shipped skin has a companion that fits: nothing is reported, and
// the caption buttons draw from theirs.
TEST(DetailedPictures, OfTheShippedSkinAllFit)
{
    const test::SkinLog log;
    test::UseShippedSkin();
    for (int skinId : {102, 103, 104, 106, 108, 110}) {
        const auto dialog = test::OpenDialog(skinId);
        (void)test::Capture(dialog->GetSafeHwnd());
        dialog->DestroyWindow();
    }
    EXPECT_EQ(log.Messages(), std::vector<std::string>{});
    const auto close = CImageManager::Instance().GetImage("CloseBtn_Normal.png");
    ASSERT_NE(close, nullptr);
    ASSERT_NE(close->bitmap.Detailed(), nullptr);
    EXPECT_EQ(close->bitmap.Detailed()->Width(), 2 * close->width);
    plat::test::MouseAway();
}

}  // namespace
