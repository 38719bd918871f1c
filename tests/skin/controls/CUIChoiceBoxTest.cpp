/*
 * Tests the check boxes and radio boxes built on CUIChoiceBox: which frame of the picture strip
 * each state and check selects, where that frame and the text are painted, how clicks, keys and
 * messages change the check, how radio groups exclude each other, and what accessibility reports.
 * Strip() supplies an eight-frame picture whose frames are solid distinct colours, so one sampled
 * pixel tells which frame was drawn. The check is read through BM_GETCHECK on the window and
 * compared with the control's own IsChecked to show both views agree. ModeGroup and Checks build
 * and read runs of five radio boxes with consecutive ids.
 */
#include "skin/controls/CUIChoiceBox.h"

#include <gtest/gtest.h>

#include "plat/ui/Accessibility.h"
#include "plat/ui/TestInput.h"
#include "skin/controls/CUICheckBox.h"
#include "skin/controls/CUIRadioBox.h"
#include "skin/controls/ControlTestDialog.h"

namespace {

using test::AnyPixel;
using test::kDialogBackground;
using test::OpenControls;
using test::Rgb;

// One colour per frame of the 160 × 20 test strip.
const std::vector<std::uint32_t> kFrames = {0x110000, 0x220000, 0x330000, 0x440000,
                                            0x550000, 0x660000, 0x770000, 0x880000};

// Eight 20 × 20 frames side by side make the 160-pixel-wide strip.
test::SkinPictures Strip() { return {{"Strip.png", test::StripPng(20, 20, kFrames)}}; }

// Anything other than BST_CHECKED counts as unchecked.
bool IsChecked(plat::Window* box) { return box->SendMessage(plat::BM_GETCHECK) == plat::BST_CHECKED; }

TEST(ChoiceBoxFrames, ColumnFollowsStateAndCheck)
{
    // Frames 0–3 are unchecked normal, hover, pressed and disabled, frames 4–7 the same states
    // checked; focused shares hover's frame.
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateNormal, false), 0);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateHover, false), 1);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateFocused, false), 1);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStatePressed, false), 2);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateDisabled, false), 3);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateNormal, true), 4);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateHover, true), 5);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStatePressed, true), 6);
    EXPECT_EQ(CUIChoiceBox::FrameIndex(kStateDisabled, true), 7);
}

// What is done to a check box before it is looked at.
enum class Action { kNone, kHover, kPress, kDisable };

// `frame` is the index into kFrames the box is expected to paint; `name` becomes the instance's
// test name.
struct FrameCase {
    const char* name;
    bool checked;
    Action action;
    int frame;
};

class ChoiceBoxPainting : public testing::TestWithParam<FrameCase> {};

// A 30-pixel-high box with a 20 × 20 frame: the frame sits at x 5 (the margin) and
// y (30 − 20 + 2) / 2 = 6, unscaled.
TEST_P(ChoiceBoxPainting, ShowsTheFrameOfItsState)
{
    const FrameCase& c = GetParam();
    const auto dialog = OpenControls(R"(<CheckBox ControlId="200" Pos="10,10" ControlSize="0,0,120,30"
                                          CheckBoxPic="Strip.png"/>)",
                                     Strip());
    plat::Window* box = test::WindowOf(*dialog, 200);
    ASSERT_NE(box, nullptr);
    // The check is set first, by message, so the action below is applied to an already checked or
    // unchecked box.
    box->SendMessage(plat::BM_SETCHECK, c.checked ? plat::BST_CHECKED : plat::BST_UNCHECKED);
    if (c.action == Action::kHover)
        plat::test::MouseMove(box->GetSafeHwnd(), {60, 15});
    if (c.action == Action::kPress)
        plat::test::MouseDown(box->GetSafeHwnd(), {60, 15});
    if (c.action == Action::kDisable)
        dialog->FindControl(200)->SetEnabled(false);

    const plat::Bitmap shot = test::Capture(box->GetSafeHwnd());
    const std::uint32_t frame = kFrames[static_cast<std::size_t>(c.frame)];
    // (5, 6) and (24, 25) are the frame's first and last pixels (5 + 20 − 1, 6 + 20 − 1); the four
    // pixels just outside it on each side must be background, pinning the frame's exact place and
    // size.
    EXPECT_EQ(Rgb(shot, 5, 6), frame);
    EXPECT_EQ(Rgb(shot, 24, 25), frame);
    EXPECT_EQ(Rgb(shot, 4, 6), kDialogBackground);
    EXPECT_EQ(Rgb(shot, 25, 6), kDialogBackground);
    EXPECT_EQ(Rgb(shot, 5, 5), kDialogBackground);
    EXPECT_EQ(Rgb(shot, 5, 26), kDialogBackground);
    if (c.action == Action::kPress)
        plat::test::MouseUp(box->GetSafeHwnd(), {300, 300});
}

INSTANTIATE_TEST_SUITE_P(Cases, ChoiceBoxPainting,
                         testing::Values(FrameCase{"Normal", false, Action::kNone, 0},
                                         FrameCase{"Hovered", false, Action::kHover, 1},
                                         FrameCase{"Pressed", false, Action::kPress, 2},
                                         FrameCase{"Disabled", false, Action::kDisable, 3},
                                         FrameCase{"Checked", true, Action::kNone, 4},
                                         FrameCase{"CheckedHovered", true, Action::kHover, 5},
                                         FrameCase{"CheckedPressed", true, Action::kPress, 6},
                                         FrameCase{"CheckedDisabled", true, Action::kDisable, 7}),
                         [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(ChoiceBoxPainting, LeavingClearsTheHover)
{
    const auto dialog = OpenControls(R"(<CheckBox ControlId="200" ControlSize="0,0,120,30" CheckBoxPic="Strip.png"/>)",
                                     Strip());
    plat::Window* box = test::WindowOf(*dialog, 200);
    ASSERT_NE(box, nullptr);
    plat::test::MouseMove(box->GetSafeHwnd(), {60, 15});
    // (10, 10) lies inside the frame; hovering shows frame 1, leaving returns to frame 0 and
    // clears the control's hover flag.
    EXPECT_EQ(Rgb(test::Capture(box->GetSafeHwnd()), 10, 10), kFrames[1]);
    plat::test::MouseAway();
    EXPECT_FALSE(dialog->FindControl(200)->IsHover());
    EXPECT_EQ(Rgb(test::Capture(box->GetSafeHwnd()), 10, 10), kFrames[0]);
}

// The text starts two margins right of the frame (or of the margin when there is no
// picture) in the colour of the state.
TEST(ChoiceBoxPainting, TextBesideTheBoxInTheStatesColour)
{
    // Box 200 has a loadable strip, box 201 names a picture that is not supplied, so it is drawn
    // without one; text is pale so it can be told from the frame colours.
    const auto dialog = OpenControls(
        R"(<CheckBox ControlId="200" Text="WWWW" ControlSize="0,0,140,30" CheckBoxPic="Strip.png"
                     FontData="Sans,18,0,1,0" ControlTextNormalColor="250,250,250" ControlTextDisableColor="0,250,0"/>
           <CheckBox ControlId="201" Text="WWWW" Pos="0,40" ControlSize="0,0,140,30" CheckBoxPic="Missing.png"
                     FontData="Sans,18,0,1,0" ControlTextNormalColor="250,250,250"/>)",
        Strip());
    const plat::Bitmap withBox = test::Capture(dialog->FindControlWindow(200));
    // With the 5-pixel margin and a 20-pixel frame the text starts at 25 + 10 = 35; the check only
    // uses the bands either side of x 30.
    EXPECT_TRUE(AnyPixel(withBox, {30, 0, 140, 30}, 0xFAFAFA));
    EXPECT_FALSE(AnyPixel(withBox, {0, 0, 30, 30}, 0xFAFAFA));

    const auto bare = std::dynamic_pointer_cast<CUIChoiceBox>(dialog->FindControl(201));
    ASSERT_NE(bare, nullptr);
    // An unloadable picture leaves the picture name empty, so layout falls back to the margin
    // alone.
    EXPECT_EQ(bare->GetPicture(), "");
    const plat::Bitmap withoutBox = test::Capture(dialog->FindControlWindow(201));
    // Without a frame the text starts two margins from the margin, 5 + 10 = 15, inside the band
    // checked here and clear of x 0..10.
    EXPECT_TRUE(AnyPixel(withoutBox, {10, 0, 30, 30}, 0xFAFAFA));
    EXPECT_FALSE(AnyPixel(withoutBox, {0, 0, 10, 30}, 0xFAFAFA));

    dialog->FindControl(200)->SetEnabled(false);
    const plat::Bitmap disabled = test::Capture(dialog->FindControlWindow(200));
    EXPECT_TRUE(AnyPixel(disabled, {30, 0, 140, 30}, 0x00FA00));
    // Disabled text uses only the disabled colour; no pixel of the normal colour is left anywhere.
    EXPECT_FALSE(AnyPixel(disabled, {0, 0, 140, 30}, 0xFAFAFA));
}

TEST(CheckBox, AClickTurnsItOverAndNotifies)
{
    const auto dialog = OpenControls(R"(<CheckBox ControlId="200" ControlSize="0,0,120,30" CheckBoxPic="Strip.png"/>)",
                                     Strip());
    const auto seen = test::RecordNotifications(*dialog);
    plat::Window* box = test::WindowOf(*dialog, 200);
    ASSERT_NE(box, nullptr);
    const auto control = dialog->FindControl(200);
    EXPECT_EQ(control->GetControlType(), kControlCheckBox);

    // Each click toggles the check and sends one notification with code 0 and the box's id.
    plat::test::Click(box->GetSafeHwnd(), {60, 15});
    EXPECT_TRUE(IsChecked(box));
    EXPECT_TRUE(control->IsChecked());
    plat::test::Click(box->GetSafeHwnd(), {60, 15});
    EXPECT_FALSE(IsChecked(box));
    EXPECT_EQ(*seen, (test::Notifications{{0, 200}, {0, 200}}));

    // A double click is two presses: turned over twice, told twice.
    plat::test::DoubleClick(box->GetSafeHwnd(), {60, 15});
    EXPECT_FALSE(IsChecked(box));
    EXPECT_EQ(seen->size(), 4u);

    // Setting the state by message or by the control tells nobody.
    box->SendMessage(plat::BM_SETCHECK, plat::BST_CHECKED);
    EXPECT_TRUE(control->IsChecked());
    control->SetChecked(false);
    EXPECT_FALSE(IsChecked(box));
    EXPECT_EQ(seen->size(), 4u);
}

TEST(CheckBox, SpaceTurnsTheFocusedBoxOver)
{
    // No picture is given, so Space works on a box drawn without a frame.
    const auto dialog = OpenControls(R"(<CheckBox ControlId="200" ControlSize="0,0,120,30"/>)");
    const auto seen = test::RecordNotifications(*dialog);
    plat::Window* box = test::WindowOf(*dialog, 200);
    ASSERT_NE(box, nullptr);
    // The key goes to the focused box; focus is set first.
    box->SetFocus();
    plat::test::Key(box->GetSafeHwnd(), plat::VK_SPACE, U" ");
    EXPECT_TRUE(IsChecked(box));
    EXPECT_EQ(*seen, (test::Notifications{{0, 200}}));
}

// The hotkey modes of the settings window: five boxes of group 1 in container 400.
std::string ModeGroup(int containerId, int firstId, int group = 1)
{
    // Ids run from firstId to firstId + 4, 30 pixels apart from y 80, all in the given group
    // inside a container with the given id.
    std::string boxes = "<Container ControlId=\"" + std::to_string(containerId) + "\">";
    for (int i = 0; i < 5; ++i) {
        boxes += "<RadioBox ControlId=\"" + std::to_string(firstId + i) + "\" Text=\"Mode " + std::to_string(i) +
                 "\" Pos=\"60," + std::to_string(80 + 30 * i) + "\" ControlSize=\"0,0,120,30\" RadioGroupID=\"" +
                 std::to_string(group) + "\" RadioBoxPic=\"Strip.png\"/>";
    }
    return boxes + "</Container>";
}

std::vector<bool> Checks(test::SkinDialog& dialog, int firstId)
{
    std::vector<bool> checks;
    for (int id = firstId; id < firstId + 5; ++id)
        checks.push_back(IsChecked(test::WindowOf(dialog, id)));
    return checks;
}

TEST(RadioBox, AClickChecksItAndUnchecksItsGroup)
{
    const auto dialog = OpenControls(ModeGroup(400, 300), Strip());
    const auto seen = test::RecordNotifications(*dialog);
    EXPECT_EQ(dialog->FindControl(301)->GetControlType(), kControlRadioBox);
    // Checking 304 by message unchecks 300 in the same group, and message changes send no
    // notification.
    test::WindowOf(*dialog, 300)->SendMessage(plat::BM_SETCHECK, plat::BST_CHECKED);
    test::WindowOf(*dialog, 304)->SendMessage(plat::BM_SETCHECK, plat::BST_CHECKED);
    EXPECT_EQ(Checks(*dialog, 300), (std::vector<bool>{false, false, false, false, true}));
    EXPECT_TRUE(seen->empty());

    // (40, 15) is over the text, so clicking the label checks the box.
    plat::test::Click(dialog->FindControlWindow(301), {40, 15});
    EXPECT_EQ(Checks(*dialog, 300), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(*seen, (test::Notifications{{0, 301}}));
    // The unchecked ones are drawn so.
    EXPECT_EQ(Rgb(test::Capture(dialog->FindControlWindow(304)), 10, 10), kFrames[0]);

    // Clicking the checked one keeps it checked, and still tells the dialog.
    plat::test::Click(dialog->FindControlWindow(301), {40, 15});
    EXPECT_EQ(Checks(*dialog, 300), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(seen->size(), 2u);
}

TEST(RadioBox, GroupsAreCountedPerContainerAndPerId)
{
    const std::string otherGroup = R"(<Container ControlId="600">
        <RadioBox ControlId="601" Pos="300,80" ControlSize="0,0,80,30" RadioGroupID="2"/>
        <RadioBox ControlId="602" Pos="300,110" ControlSize="0,0,80,30" RadioGroupID="1"/></Container>)";
    // Three containers: 400 holds ids 300–304 and 500 holds 310–314, both group 1; 600 holds 601
    // in group 2 and 602 in group 1. The larger dialog gives room for all of them.
    const auto dialog = OpenControls(ModeGroup(400, 300) + ModeGroup(500, 310) + otherGroup, Strip(), "500,400");
    for (const int id : {300, 310, 601})
        test::WindowOf(*dialog, id)->SendMessage(plat::BM_SETCHECK, plat::BST_CHECKED);
    // Same group id, other container: independent.
    EXPECT_TRUE(IsChecked(test::WindowOf(*dialog, 300)));
    EXPECT_TRUE(IsChecked(test::WindowOf(*dialog, 310)));
    // Same container, other group id: independent.
    dialog->FindControl(602)->SetChecked(true);
    EXPECT_TRUE(IsChecked(test::WindowOf(*dialog, 601)));
    EXPECT_TRUE(IsChecked(test::WindowOf(*dialog, 602)));
    // Clicking 313 unchecks 310 in container 500 but leaves 300 in container 400 checked.
    plat::test::Click(dialog->FindControlWindow(313), {40, 15});
    EXPECT_EQ(Checks(*dialog, 300), (std::vector<bool>{true, false, false, false, false}));
    EXPECT_EQ(Checks(*dialog, 310), (std::vector<bool>{false, false, false, true, false}));
}

// Only checking reaches the group, so setting every box in turn leaves the one set last to
// checked, and unchecking one box unchecks nothing else.
TEST(RadioBox, SettingEachBoxInTurnLeavesTheCheckedOne)
{
    const auto dialog = OpenControls(ModeGroup(400, 300), Strip());
    for (int mode = 0; mode < 5; ++mode)
        dialog->FindControl(300 + mode)->SetChecked(mode == 2);
    EXPECT_EQ(Checks(*dialog, 300), (std::vector<bool>{false, false, true, false, false}));
    // Unchecking by message likewise leaves the rest of the group alone.
    test::WindowOf(*dialog, 301)->SendMessage(plat::BM_SETCHECK, plat::BST_UNCHECKED);
    EXPECT_EQ(Checks(*dialog, 300), (std::vector<bool>{false, false, true, false, false}));
}

// A screen reader reads the boxes' kind, text and check state, and follows the state
// however it changes.
TEST(ChoiceBoxes, TellAssistiveTechnologyTheirKindTextAndCheck)
{
    const auto dialog = OpenControls(ModeGroup(400, 300) +
                                     R"(<CheckBox ControlId="200" Text="Sound" Pos="200,80" ControlSize="0,0,120,30"/>)",
                                     Strip());
    // Each call builds a fresh description from the window, so later calls see the current state.
    const auto describe = [&](int id) { return plat::DescribeAccessible(test::WindowOf(*dialog, id)->GetSafeHwnd()); };
    const auto checkedModes = [&] {
        std::vector<bool> checked;
        for (int id = 300; id < 305; ++id)
            checked.push_back(describe(id).checked);
        return checked;
    };
    auto mode = describe(302);
    EXPECT_EQ(mode.role, plat::AccessibleRole::RadioButton);
    EXPECT_EQ(mode.name, "Mode 2");
    EXPECT_TRUE(mode.checkable);
    auto sound = describe(200);
    EXPECT_EQ(sound.role, plat::AccessibleRole::CheckBox);
    EXPECT_EQ(sound.name, "Sound");
    EXPECT_FALSE(sound.checked);

    // The check changes once by message, once by click and once through the control; each time the
    // description follows.
    test::WindowOf(*dialog, 300)->SendMessage(plat::BM_SETCHECK, plat::BST_CHECKED);
    plat::test::Click(dialog->FindControlWindow(303), {40, 15});
    EXPECT_EQ(checkedModes(), (std::vector<bool>{false, false, false, true, false}));
    dialog->FindControl(200)->SetChecked(true);
    EXPECT_TRUE(describe(200).checked);
}

}  // namespace
