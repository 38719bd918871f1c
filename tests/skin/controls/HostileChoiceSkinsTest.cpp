/*
 * Runs malformed choice-control and edit-box elements through one fixed sequence: build, paint,
 * mouse, keyboard and text input, disable, and paint again. A case passes as long as the control
 * and its window exist and nothing crashes. Every element uses ControlId 7 so the shared test body
 * can find it, and the archive holds one picture, Wide.png, at 4000 by 3 pixels.
 */
#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/ControlTestDialog.h"

namespace {

// Choice controls and edit boxes from skins that get their attributes wrong: each builds,
// paints and takes input without crashing.
struct HostileControl {
    const char* name;
    // A single control element, handed to OpenControls as it stands.
    std::string element;
};

class HostileChoiceSkins : public testing::TestWithParam<HostileControl> {};

TEST_P(HostileChoiceSkins, BuildPaintAndTakeInput)
{
    // Wide.png is the only picture supplied, so names such as Nope.png are absent.
    const auto dialog = test::OpenControls(GetParam().element, {{"Wide.png", test::SolidPng(4000, 3, 0xFF112233)}});
    const auto control = dialog->FindControl(7);
    ASSERT_NE(control, nullptr);
    const plat::HWND hwnd = dialog->FindControlWindow(7);
    ASSERT_NE(hwnd, 0u);
    (void)test::Capture(dialog->GetSafeHwnd());
    // Input goes to the control's own window; END and a typed character reach edit boxes and
    // choice controls alike.
    plat::test::MouseMove(hwnd, {3, 3});
    plat::test::Click(hwnd, {3, 3});
    plat::test::Key(hwnd, plat::VK_END);
    plat::test::TypeText(hwnd, "x");
    // Disabling before the second capture paints the disabled state as well.
    control->SetEnabled(false);
    (void)test::Capture(dialog->GetSafeHwnd());
}

// Each case breaks one thing: a negative or zero size, a picture strip wider than the control,
// non-numeric or empty values, too few tick labels, or a long password text.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileChoiceSkins,
    testing::Values(
        HostileControl{"CheckBoxWithoutSize", R"(<CheckBox ControlId="7" ControlSize="5,5,-20,-20" CheckBoxPic="Nope.png"/>)"},
        HostileControl{"CheckBoxStripWiderThanItself", R"(<CheckBox ControlId="7" Text="x" CheckBoxPic="Wide.png"/>)"},
        HostileControl{"RadioBoxWithBadGroup", R"(<RadioBox ControlId="7" RadioGroupID="zz" RadioBoxPic=""/>)"},
        HostileControl{"SliderWithoutLabels", R"(<SliderCtrl ControlId="7" ControlSize="0,0,100,60" LeftPic="Nope.png"/>)"},
        HostileControl{"SliderWithOneLabel", R"(<SliderCtrl ControlId="7" ControlSize="0,0,100,60" TicksText="only"/>)"},
        HostileControl{"SliderNarrowerThanItsMargins",
                       R"(<SliderCtrl ControlId="7" ControlSize="0,0,10,60" TicksText="a,b,c" ThumbPic="Wide.png"/>)"},
        HostileControl{"ComboBoxWithBadValues",
                       R"(<ComboBox ControlId="7" ControlSize="0,0,10,2" DropDownType="x" BGColor="1,2" FrameColor=""/>)"},
        HostileControl{"EditWithoutSize", R"(<SingleEditBox ControlId="7" ControlSize="0,0,0,0" BGColor="a,b,c"/>)"},
        HostileControl{"MultilineEditTiny", R"(<MultilineEditBox ControlId="7" ControlSize="0,0,5,5" WsVscroll="1"/>)"},
        HostileControl{"PasswordTooLong", R"(<PassWordEditBox ControlId="7" Text="0123456789012345678901234"/>)"}),
    [](const testing::TestParamInfo<HostileControl>& info) { return std::string(info.param.name); });

}  // namespace
