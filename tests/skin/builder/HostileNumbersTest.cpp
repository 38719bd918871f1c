#include <gtest/gtest.h>

#include "plat/ui/ScreenBounds.h"
#include "skin/SkinLog.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CControlUI.h"

namespace {

using test::Rgb;

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kButtonFace = 0xFFFFFF;

// A number far beyond what a screen holds, on the dialog or on its one button (id 7): the
// dialog builds and paints without overflowing (the sanitizers abort on that), its window
// keeps a size a screen can hold, its button stays in reach of it, and the pixel `at` of
// the picture shows what the bounded number draws there.
struct HostileNumber {
    const char* name;
    std::string dialogAttributes;
    std::string buttonAttributes;
    plat::Point at;
    std::uint32_t rgb;
};

class HostileNumbers : public testing::TestWithParam<HostileNumber> {};

TEST_P(HostileNumbers, AreBoundedBeforeAnyArithmetic)
{
    const HostileNumber& c = GetParam();
    test::UseDialogSkin(R"(<Dialog Size="200,100" BackGroundColor="255,255,255" CapationHeight="0" )" +
                            c.dialogAttributes +
                            R"(><Container><Button ControlId="7" Pos="120,60" ControlSize="0,0,60,30" ButtonNoPictureBG="1" )" +
                            c.buttonAttributes + "/></Container></Dialog>",
                        {{"Green.png", test::SolidPng(8, 8, 0xFF000000 | kGreen)}});
    const test::SkinLog log;
    const auto dialog = test::OpenDialog();
    const plat::Bitmap shot = test::Capture(dialog->GetSafeHwnd());
    test::SaveShot(shot, std::string("hostile-") + c.name + ".png");

    const plat::Rect client = dialog->GetClientRect();
    EXPECT_LE(client.Width(), plat::kMaxWindowExtent);
    EXPECT_LE(client.Height(), plat::kMaxWindowExtent);
    ASSERT_EQ(shot.Width(), client.Width());
    ASSERT_EQ(shot.Height(), client.Height());
    const plat::Rect button = dialog->FindControl(7)->GetControlWindow()->GetRectInParent();
    for (int edge : {button.left, button.top, button.right, button.bottom})
        EXPECT_LE(std::abs(edge), 2 * plat::kMaxCoordinate) << c.name;
    EXPECT_EQ(Rgb(shot, c.at.x, c.at.y), c.rgb) << c.name;
    // The author hears of the number.
    EXPECT_FALSE(log.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileNumbers,
    testing::Values(
        // The frame is still one pixel at the client's edge; the caption text keeps its place.
        HostileNumber{"BorderSize", R"(BorderSize="999999999" BorderNormalColor="0,0,255" CaptionText="x")", "",
                      {0, 50}, kBlue},
        HostileNumber{"CaptionBandWithBorder", R"(CapationHeight="2147483647" BorderSize="1" TitleColor="255,0,0")",
                      R"(bVisable="0")", {100, 90}, kRed},
        HostileNumber{"BottomBandWithBorder", R"(BottomHeight="-2147483648" BorderSize="1" BottomColor="0,255,0")", "",
                      {100, 90}, kWhite},
        HostileNumber{"ColourRectangleWidth", R"(BackGroundOtherColor="10,10,2147483647,20,0,255,0,0")", "",
                      {199, 15}, kRed},
        HostileNumber{"ColourRectangleFlatShares",
                      R"(BackGroundOtherColor="0,0,200,50,1,255,0,0,0,0,255,0,2147483647,-7")", "", {150, 20}, kBlue},
        HostileNumber{"WindowSize", R"(Size="2147483647,50")", "", {8000, 10}, kWhite},
        HostileNumber{"RoundCorner", R"(RoundCorner="2147483647,2147483647")", "", {100, 50}, kWhite},
        HostileNumber{"PictureAtTheEnd", R"(OtherBackGroundPic="Green.png,2147483647,2147483647")", "", {100, 50},
                      kWhite},
        HostileNumber{"PictureSize", R"(BackGroundPic="Green.png,0,0,2147483647,2147483647")", "", {100, 30}, kGreen},
        HostileNumber{"ControlPosition", "", R"(Pos="2147483647,-2147483648")", {150, 75}, kWhite},
        HostileNumber{"ControlSize", "", R"(Pos="0,60" ControlSize="-2147483648,0,2147483647,30")", {100, 61},
                      kButtonFace},
        HostileNumber{"ButtonTextRectangle", "", R"(Text="OK" TextRt="-2147483648,-2147483648,2147483647,2147483647")",
                      {178, 61}, kButtonFace},
        HostileNumber{"FontHeight", "", R"(Text="x" FontData="Microsoft Sans Serif,-2147483648,0,0,0")", {100, 30},
                      kWhite}),
    [](const testing::TestParamInfo<HostileNumber>& info) { return std::string(info.param.name); });

}  // namespace
