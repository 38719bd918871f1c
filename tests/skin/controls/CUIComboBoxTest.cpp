/*
 * Tests how the skinned combo box paints and behaves: a flat face with frame, face, triangle and
 * lit-arrow colours, an all-grey disabled look, the face's fixed height against the drop-down's,
 * the placement of the editable type's edit part, its notifications and its owner-drawn list
 * items. OpenCombos lays out one or more 150 × 26 combo boxes 40 pixels apart, adds three items by
 * CB_ADDSTRING and selects the second, so there is always text to paint. kColours gives each
 * painted part its own colour, so single sampled pixels identify which part is drawn where.
 */
#include "skin/controls/CUIComboBox.h"

#include <gtest/gtest.h>

#include "plat/ui/Bitmap.h"
#include "plat/ui/TestInput.h"
#include "skin/controls/ControlTestDialog.h"

namespace {

using test::Rgb;

// These match FrameColor, BGColor, TriangleColor and TriangleBGColor in kColours in that order;
// kArrowLit is the arrow area's colour under the mouse.
constexpr std::uint32_t kFrame = 0xC80000;
constexpr std::uint32_t kFace = 0x00C800;
constexpr std::uint32_t kTriangle = 0x0000C8;
constexpr std::uint32_t kArrowLit = 0xC8C800;
constexpr std::uint32_t kGrey = 0xAFAFAF;  // RGB(175,175,175)
constexpr char kColours[] =
    R"(FrameColor="200,0,0" BGColor="0,200,0" TriangleColor="0,0,200" TriangleBGColor="200,200,0" FontData="Sans,16,0,1,0")";

// Combo boxes of 150 × 26 holding three items, the second chosen.
std::shared_ptr<test::SkinDialog> OpenCombos(const std::string& attributes, int count = 1)
{
    std::string combos;
    // Ids start at 1 and each box sits at y 40 × id, so the first box's rectangle in the dialog is
    // (10, 40, 160, 66).
    for (int id = 1; id <= count; ++id) {
        combos += "<ComboBox ControlId=\"" + std::to_string(id) + "\" Pos=\"10," + std::to_string(40 * id) +
                  "\" ControlSize=\"0,0,150,26\" " + attributes + "/>";
    }
    auto dialog = test::OpenControls(combos);
    for (int id = 1; id <= count; ++id) {
        plat::Window* combo = test::WindowOf(*dialog, id);
        for (const char* item : {"First choice", "Second", "Third"})
            combo->SendMessage(plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(item));
        // Selecting index 1 makes "Second" the shown text.
        combo->SendMessage(plat::CB_SETCURSEL, 1);
    }
    return dialog;
}

// The triangle's middle: three points from (150 − 13, (26 − 4) / 2), one further while pressed.
constexpr plat::Point kTriangleMiddle{140, 12};

TEST(ComboBox, FlatFaceWithItsColours)
{
    // DropDownType="0" gives the list type (see the style check further down); with no
    // DropDownType the box is editable.
    const auto dialog = OpenCombos(std::string(kColours) + R"( DropDownType="0" ControlTextNormalColor="250,250,250")");
    const auto combo = std::dynamic_pointer_cast<CUIComboBox>(dialog->FindControl(1));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetControlType(), kControlComboBox);
    // The arrow area sits one pixel inside the frame at top, bottom and right and is 18 wide: x
    // 131..149, y 1..25.
    EXPECT_EQ(combo->ArrowRect(), (plat::Rect{131, 1, 149, 25}));
    const plat::Bitmap face = test::Capture(combo->GetSafeHwnd());
    EXPECT_EQ(Rgb(face, 0, 13), kFrame);
    EXPECT_EQ(Rgb(face, 149, 0), kFrame);
    EXPECT_EQ(Rgb(face, 2, 2), kFace);
    EXPECT_EQ(Rgb(face, 132, 3), kFace);
    EXPECT_EQ(Rgb(face, kTriangleMiddle.x, kTriangleMiddle.y), kTriangle);
    // Three pixels below the triangle's middle is face again, so the triangle is small.
    EXPECT_EQ(Rgb(face, kTriangleMiddle.x, kTriangleMiddle.y + 3), kFace);
    EXPECT_TRUE(test::AnyPixel(face, {4, 0, 131, 26}, 0xFAFAFA));  // the chosen item's text
    EXPECT_FALSE(test::AnyPixel(face, {0, 0, 4, 26}, 0xFAFAFA));

    // The arrow's area lights up under the mouse, and only there.
    plat::test::MouseMove(combo->GetSafeHwnd(), {50, 13});
    // Over the text area nothing lights; only pointing into the arrow area does.
    EXPECT_EQ(Rgb(test::Capture(combo->GetSafeHwnd()), 132, 3), kFace);
    plat::test::MouseMove(combo->GetSafeHwnd(), {140, 5});
    const plat::Bitmap lit = test::Capture(combo->GetSafeHwnd());
    EXPECT_EQ(Rgb(lit, 132, 3), kArrowLit);
    // The lit colour stays within the arrow area: x 130 to its left is face and x 149 is frame,
    // and the triangle is still drawn on top.
    EXPECT_EQ(Rgb(lit, 130, 3), kFace);
    EXPECT_EQ(Rgb(lit, 149, 3), kFrame);
    EXPECT_EQ(Rgb(lit, kTriangleMiddle.x, kTriangleMiddle.y), kTriangle);
    plat::test::MouseAway();
    EXPECT_EQ(Rgb(test::Capture(combo->GetSafeHwnd()), 132, 3), kFace);
}

TEST(ComboBox, TheTriangleSinksWhilePressed)
{
    const auto dialog = OpenCombos(std::string(kColours) + R"( DropDownType="0")");
    plat::Window* combo = test::WindowOf(*dialog, 1);
    plat::test::MouseDown(combo->GetSafeHwnd(), {140, 12});
    const plat::Bitmap pressed = test::Capture(combo->GetSafeHwnd());
    // Pressed, the triangle moves one pixel right and down, so a point below and right of the
    // middle is now triangle and one above and left is not.
    EXPECT_EQ(Rgb(pressed, kTriangleMiddle.x + 1, kTriangleMiddle.y + 3), kTriangle);
    EXPECT_NE(Rgb(pressed, kTriangleMiddle.x - 2, kTriangleMiddle.y - 1), kTriangle);
    // Closing the list ends the press.
    combo->SendMessage(plat::CB_SHOWDROPDOWN, 0);
    plat::test::MouseUp(combo->GetSafeHwnd(), {140, 12});
    EXPECT_FALSE(dialog->FindControl(1)->IsPressed());
    EXPECT_EQ(Rgb(test::Capture(combo->GetSafeHwnd()), kTriangleMiddle.x - 2, kTriangleMiddle.y - 1), kTriangle);
}

// Disabled, all is one grey but the text, which takes the disabled text colour: in a list
// and in an editable box, whose edit part answers to the same colours.
class DisabledComboBox : public testing::TestWithParam<const char*> {};

TEST_P(DisabledComboBox, IsGreyButItsText)
{
    const auto dialog = OpenCombos(std::string(kColours) + R"( DropDownType=")" + GetParam() +
                                   R"(" bEnabled="0" ControlTextDisableColor="90,0,90")");
    // Every pixel outside the text area must be grey; ASSERT stops at the first bad pixel instead
    // of reporting hundreds.
    const plat::Bitmap face = test::Capture(dialog->FindControlWindow(1));
    const plat::Rect text{4, 0, 131, 26};
    for (int y = 0; y < face.Height(); ++y) {
        for (int x = 0; x < face.Width(); ++x) {
            if (!text.Contains({x, y})) {
                ASSERT_EQ(Rgb(face, x, y), kGrey) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(test::AnyPixel(face, text, 0x5A005A));
    // Even inside the text area, the background behind the text is grey, for the list and the
    // editable type alike.
    EXPECT_EQ(Rgb(face, 125, 13), kGrey);
    EXPECT_FALSE(test::AnyPixel(face, {0, 0, 150, 26}, kFace));
    // The mouse lights nothing.
    plat::test::MouseMove(dialog->FindControlWindow(1), {140, 5});
    EXPECT_EQ(Rgb(test::Capture(dialog->FindControlWindow(1)), 132, 3), kGrey);
}

INSTANTIATE_TEST_SUITE_P(Types, DisabledComboBox, testing::Values("0", "1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The instance is named after the type: "0" the list, "1" the
                             // editable box.
                             return std::string(info.param[0] == '0' ? "List" : "Editable");
                         });

// The window is as high as its size rectangle; the open list takes eight lines of the font
// and 30 pixels more.
TEST(ComboBox, TheFaceKeepsItsHeightTheListTheRest)
{
    const auto dialog = OpenCombos(std::string(kColours) + R"( DropDownType="0")");
    const auto combo = std::dynamic_pointer_cast<CUIComboBox>(dialog->FindControl(1));
    // The window keeps the 26-pixel height of its ControlSize rectangle.
    EXPECT_EQ(combo->GetRectInParent(), (plat::Rect{10, 40, 160, 66}));
    // With the 16-pixel font: 26 + 8 × 16 + 30 = 184, and the rectangle reported by
    // CB_GETDROPPEDCONTROLRECT has the same height.
    EXPECT_EQ(combo->DropDownHeight(), 26 + 8 * 16 + 30);
    plat::Rect dropped;
    combo->SendMessage(plat::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<plat::LPARAM>(&dropped));
    EXPECT_EQ(dropped.Height(), 26 + 8 * 16 + 30);
}

// An editable box's edit part sits in the middle of the face, from the text's start to the
// arrow, on the face's colour with the normal text colour.
TEST(ComboBox, TheEditPartSitsInTheMiddle)
{
    const auto dialog = OpenCombos(std::string(kColours) + R"( ControlTextNormalColor="250,250,250")");
    const auto combo = std::dynamic_pointer_cast<CUIComboBox>(dialog->FindControl(1));
    // EditPart gives the handle of the editable box's inner edit window.
    plat::Window* edit = plat::Window::FromHandle(combo->EditPart());
    ASSERT_NE(edit, nullptr);
    const plat::Bitmap face = test::Capture(combo->GetSafeHwnd());
    const plat::Rect place = edit->GetRectInParent();
    EXPECT_EQ(place.left, 4);
    EXPECT_EQ(place.right, 129);
    // Equal space above and below, within a pixel, means the edit part is centred in the 26-pixel
    // face.
    EXPECT_NEAR(place.top, 26 - place.bottom, 1);
    EXPECT_GT(place.Height(), 10);
    // At (125, 13), inside the edit part, the background is the face colour and the text uses the
    // normal text colour.
    EXPECT_EQ(Rgb(face, 125, 13), kFace);
    EXPECT_TRUE(test::AnyPixel(face, place, 0xFAFAFA));
}

TEST(ComboBox, AListIsNotEditableAndNeverTellsOfEdits)
{
    const auto dialog = OpenCombos(R"(DropDownType="0")");
    const auto seen = test::RecordNotifications(*dialog);
    plat::Window* combo = test::WindowOf(*dialog, 1);
    // The low two style bits hold the combo box type.
    EXPECT_EQ(combo->GetStyle() & 0x3, plat::CBS_DROPDOWNLIST);
    combo->SetFocus();
    plat::test::TypeText(combo->GetSafeHwnd(), "xyz");
    plat::test::Key(combo->GetSafeHwnd(), plat::VK_BACK);
    // Typed characters and Backspace leave the shown text "Second" unchanged.
    EXPECT_EQ(combo->GetWindowText(), "Second");
    plat::test::Key(combo->GetSafeHwnd(), plat::VK_DOWN);
    EXPECT_EQ(combo->SendMessage(plat::CB_GETCURSEL), 2);
    for (const auto& [code, id] : *seen) {
        // Code 5, which the editable box below sends once per typed character, never appears here,
        // and every notification carries id 1.
        EXPECT_NE(code, 5);
        EXPECT_EQ(id, 1);
    }
    // The Down key moved the selection from 1 to 2, and the last notification has code 9.
    EXPECT_EQ(seen->back(), (std::pair<int, int>{9, 1}));
}

TEST(ComboBox, AnEditableBoxTellsOfEditsAndChoices)
{
    const auto dialog = OpenCombos("");
    const auto seen = test::RecordNotifications(*dialog);
    plat::Window* combo = test::WindowOf(*dialog, 1);
    EXPECT_EQ(combo->GetStyle() & 0x3, plat::CBS_DROPDOWN);
    combo->SetFocus();
    plat::test::TypeText(combo->GetSafeHwnd(), "ab");
    // Typed text is appended after "Second", and each of the two characters sends one code-5
    // notification.
    EXPECT_EQ(combo->GetWindowText(), "Secondab");
    EXPECT_EQ(*seen, (test::Notifications{{5, 1}, {5, 1}}));
    plat::test::Key(combo->GetSafeHwnd(), plat::VK_UP);
    EXPECT_EQ(combo->SendMessage(plat::CB_GETCURSEL), 0);
    // Up moves the selection from 1 to 0 and ends with a code-9 notification, as in the list type.
    EXPECT_EQ(seen->back(), (std::pair<int, int>{9, 1}));
}

// List items are as high as the box less 6; the selected one is a rounded box in the
// face's colours on the list's white.
TEST(ComboBox, ListItems)
{
    const auto dialog = OpenCombos(kColours);
    plat::Window* combo = test::WindowOf(*dialog, 1);
    // Items are the box's height less 6: 26 − 6 = 20.
    EXPECT_EQ(combo->SendMessage(plat::CB_GETITEMHEIGHT), 20);
    // Asks the box to paint item 2 ("Third") into a fresh 150 × 20 bitmap by sending OCM_DRAWITEM
    // with a filled-in DRAWITEMSTRUCT, and returns the bitmap.
    const auto draw = [&](plat::UINT state) {
        plat::Bitmap item(150, 20);
        plat::DC dc(item);
        plat::DRAWITEMSTRUCT request;
        request.CtlType = plat::ODT_COMBOBOX;
        request.itemID = 2;
        request.itemState = state;
        request.hwndItem = combo->GetSafeHwnd();
        request.hDC = &dc;
        request.rcItem = {0, 0, 150, 20};
        combo->SendMessage(plat::OCM_DRAWITEM, 0, reinterpret_cast<plat::LPARAM>(&request));
        return item;
    };
    const plat::Bitmap plain = draw(0);
    // An unselected item is white at both ends with black text.
    EXPECT_EQ(Rgb(plain, 1, 10), 0xFFFFFFu);
    EXPECT_EQ(Rgb(plain, 140, 10), 0xFFFFFFu);
    EXPECT_TRUE(test::AnyPixel(plain, {4, 0, 60, 20}, 0x000000));
    const plat::Bitmap selected = draw(plat::ODS_SELECTED);
    // Selected, the frame colour shows at the left edge and along the bottom row, the face colour
    // fills the inside, and the text stays black.
    EXPECT_EQ(Rgb(selected, 0, 10), kFrame);
    EXPECT_EQ(Rgb(selected, 75, 19), kFrame);
    EXPECT_EQ(Rgb(selected, 140, 10), kFace);
    EXPECT_TRUE(test::AnyPixel(selected, {4, 0, 60, 20}, 0x000000));
}

}  // namespace
