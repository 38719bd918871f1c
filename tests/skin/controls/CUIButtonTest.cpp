/*
 * Drives one skinned button in a test dialog through mouse, keyboard and programmatic changes,
 * then checks the pixels it paints, the notifications it sends, its tooltip and what accessibility
 * reports. ButtonDialog builds the skin with the button at (20, 20) and five solid 8 × 8 pictures
 * of distinct colours, so one sampled pixel tells which picture was drawn. Mouse points are given
 * relative to the button window, while screenshots cover the whole dialog, so sample coordinates
 * are dialog coordinates. The fixture's destructor moves the mouse away so hover or held state
 * does not reach the next dialog.
 */
#include "skin/controls/CUIButton.h"

#include <gtest/gtest.h>

#include "plat/ui/Accessibility.h"
#include "plat/ui/DC.h"
#include "plat/ui/TestInput.h"
#include "plat/ui/ToolTip.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/ControlTestDialog.h"
#include "skin/controls/PixelScan.h"

namespace {

using test::Capture;
using test::InkBounds;
using test::Near;
using test::Rgb;

// Each state picture is a solid fill of one of these colours; kDialog is the dialog's own white
// background, which shows through wherever the button draws no picture.
constexpr std::uint32_t kNormal = 0xC80000;
constexpr std::uint32_t kHover = 0x00C800;
constexpr std::uint32_t kPressed = 0x0000C8;
constexpr std::uint32_t kDisabled = 0x808080;
constexpr std::uint32_t kFocus = 0xC8C800;
constexpr std::uint32_t kDialog = 0xFFFFFF;
// Must match ControlId="7" in the markup below; it is used both to find the control and to check
// the id carried by click notifications.
constexpr int kId = 7;

// The button sits at (20, 20) of the dialog; `attributes` complete its element.
struct ButtonDialog {
    // `size` is the ControlSize rectangle; the default 60 × 30 makes the button cover dialog
    // pixels x 20..79 and y 20..49, which every hard-coded sample point in these tests assumes.
    explicit ButtonDialog(const std::string& attributes, const std::string& size = "0,0,60,30")
    {
        // `attributes` is pasted verbatim inside the Button element, so callers pass complete
        // attribute text; OR-ing 0xFF000000 makes each picture fully opaque so its colour is
        // sampled unchanged.
        test::UseDialogSkin(R"(<Dialog Size="220,100" BackGroundColor="255,255,255"><Container><Button ControlId="7" Pos="20,20" ControlSize=")" +
                                size + "\" " + attributes + "/></Container></Dialog>",
                            {{"n.png", test::SolidPng(8, 8, 0xFF000000 | kNormal)},
                             {"h.png", test::SolidPng(8, 8, 0xFF000000 | kHover)},
                             {"p.png", test::SolidPng(8, 8, 0xFF000000 | kPressed)},
                             {"d.png", test::SolidPng(8, 8, 0xFF000000 | kDisabled)},
                             {"f.png", test::SolidPng(8, 8, 0xFF000000 | kFocus)}});
        dialog = test::OpenDialog();
        // A fatal ASSERT cannot be used in a constructor, so a missing or mistyped control is only
        // reported here.
        button = std::dynamic_pointer_cast<CUIButton>(dialog->FindControl(kId));
        EXPECT_NE(button, nullptr);
    }
    // Runs after every test and every loop case, so no dialog is left believing the pointer is
    // over it.
    ~ButtonDialog() { plat::test::MouseAway(); }

    plat::HWND Hwnd() const { return button->GetSafeHwnd(); }
    // Captures the dialog, not the button, so the button's frame at (20, 20) and the white around
    // it are both visible.
    plat::Bitmap Shot() const { return Capture(dialog->GetSafeHwnd()); }
    // The colour at the button's top-left inside corner.
    std::uint32_t Face() const { return Rgb(Shot(), 22, 22); }

    std::shared_ptr<test::SkinDialog> dialog;
    std::shared_ptr<CUIButton> button;
};

// No focus picture here, so highlighting falls back as the next test shows.
const std::string kAllPictures =
    R"(ButtonNormalBG="n.png" ButtonHoverBG="h.png" ButtonPressedBG="p.png" ButtonDisabledBG="d.png")";

// Walks normal, hover, pressed, normal after release, hover, normal after leaving, then disabled,
// checking the face picture at each step.
TEST(CUIButton, PicturesFollowTheMouseThroughItsFourStates)
{
    ButtonDialog d(kAllPictures);
    EXPECT_EQ(d.Face(), kNormal);
    plat::test::MouseMove(d.Hwnd(), {5, 5});
    EXPECT_EQ(d.Face(), kHover);
    plat::test::MouseDown(d.Hwnd(), {5, 5});
    EXPECT_EQ(d.Face(), kPressed);
    plat::test::MouseUp(d.Hwnd(), {5, 5});
    // The click ends the hover until the mouse moves again.
    EXPECT_EQ(d.Face(), kNormal);
    plat::test::MouseMove(d.Hwnd(), {6, 6});
    EXPECT_EQ(d.Face(), kHover);
    plat::test::MouseAway();
    EXPECT_EQ(d.Face(), kNormal);
    // Disabling needs no input event; the face must change on the next capture.
    d.button->SetEnabled(false);
    EXPECT_EQ(d.Face(), kDisabled);
    test::SaveShot(d.Shot(), "button-disabled-picture.png");
}

TEST(CUIButton, MissingPicturesFallBackOrLeaveTheDialogShowing)
{
    struct Case {
        const char* name;
        std::string attributes;
        bool press;
        bool highlight;
        std::uint32_t face;
    };
    // Each case names the rule it checks: a missing pressed picture falls back to hover; with
    // neither, nothing is drawn and the white dialog shows; highlighting uses the focus picture,
    // else hover; attribute names ignore case; a missing normal picture draws nothing even when
    // hover exists. "gone.png" is not among the supplied pictures, so it stands for a file that
    // cannot load.
    const Case cases[] = {
        {"pressed picture missing: hover", R"(ButtonNormalBG="n.png" ButtonHoverBG="h.png" ButtonPressedBG="gone.png")",
         true, false, kHover},
        {"pressed and hover missing: nothing", R"(ButtonNormalBG="n.png")", true, false, kDialog},
        {"highlighted without focus picture: hover", R"(ButtonNormalBG="n.png" ButtonHoverBG="h.png")", false, true,
         kHover},
        {"highlighted with focus picture", R"(ButtonNormalBG="n.png" ButtonHoverBG="h.png" ButtonFocusBG="f.png")",
         false, true, kFocus},
        {"names ignore case", R"(buttonnormalbg="n.png")", false, false, kNormal},
        {"normal picture missing: nothing", R"(ButtonNormalBG="gone.png" ButtonHoverBG="h.png")", false, false,
         kDialog},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonDialog d(c.attributes);
        // The pointer is moved in first so the press lands on a hovered button, as with a real
        // mouse.
        if (c.press) {
            plat::test::MouseMove(d.Hwnd(), {5, 5});
            plat::test::MouseDown(d.Hwnd(), {5, 5});
        }
        if (c.highlight)
            d.button->SetHighlighted(true);
        EXPECT_EQ(d.Face(), c.face);
        // Releasing before the dialog is torn down leaves no press held across cases.
        if (c.press)
            plat::test::MouseUp(d.Hwnd(), {5, 5});
    }
}

// Without pictures the face is a frame and a vertical gradient, lighter at the top.
TEST(CUIButton, GradientFacesPerState)
{
    // ButtonNoPictureBG="1" selects the drawn gradient face instead of pictures.
    ButtonDialog d(R"(ButtonNoPictureBG="1")");
    const auto expectFace = [&](std::uint32_t top, std::uint32_t bottom) {
        const plat::Bitmap shot = d.Shot();
        // The frame is checked at both corners of the 60 × 30 rectangle, (20, 20) and (79, 49);
        // the gradient is sampled at x 50, one row inside the frame at top (21) and bottom (48),
        // with a tolerance of 4 per channel for rounding.
        EXPECT_EQ(Rgb(shot, 20, 20), 0xAAAAAAu);  // frame
        EXPECT_EQ(Rgb(shot, 79, 49), 0xAAAAAAu);
        EXPECT_PRED3(Near, Rgb(shot, 50, 21), top, 4) << std::hex << Rgb(shot, 50, 21);
        EXPECT_PRED3(Near, Rgb(shot, 50, 48), bottom, 4) << std::hex << Rgb(shot, 50, 48);
    };
    {
        SCOPED_TRACE("normal");
        expectFace(0xFFFFFF, 0xDADADA);
    }
    plat::test::MouseMove(d.Hwnd(), {5, 5});
    {
        SCOPED_TRACE("hover");
        expectFace(0xFFFFFF, 0xFFF5D9);
    }
    plat::test::MouseDown(d.Hwnd(), {5, 5});
    {
        SCOPED_TRACE("pressed");
        // Pressed is the one state whose top (0xFAE1BE) is darker than its bottom (0xFAF9DB),
        // reversing the usual direction.
        expectFace(0xFAE1BE, 0xFAF9DB);
        test::SaveShot(d.Shot(), "button-gradient-pressed.png");
    }
    plat::test::MouseUp(d.Hwnd(), {5, 5});
    d.button->SetEnabled(false);
    {
        SCOPED_TRACE("disabled");
        // Disabled is flat: top, bottom and the middle row 35 all read 0x666666.
        expectFace(0x666666, 0x666666);
        EXPECT_EQ(Rgb(d.Shot(), 50, 35), 0x666666u);
    }
}

TEST(CUIButton, CaptionTakesTheColourOfItsState)
{
    // Each state gets its own caption colour so the ink colour found tells which state painted it.
    ButtonDialog d(R"(ButtonNoPictureBG="1" Text="██" FontData="Microsoft Sans Serif,16,0,0,0"
                      ControlTextNormalColor="200,0,0" ControlTextDisableColor="0,0,200" ControlTextHoverColor="0,150,0")");
    const plat::Rect area{21, 21, 79, 49};
    EXPECT_FALSE(InkBounds(d.Shot(), area, 0xC80000).IsEmpty());
    plat::test::MouseMove(d.Hwnd(), {5, 5});
    EXPECT_FALSE(InkBounds(d.Shot(), area, 0x009600).IsEmpty());
    // The mouse leaves first so the disabled face is not also a hovered one.
    plat::test::MouseAway();
    d.button->SetEnabled(false);
    const plat::Bitmap disabled = d.Shot();
    test::SaveShot(disabled, "button-gradient-disabled.png");
    EXPECT_FALSE(InkBounds(disabled, area, 0x0000C8).IsEmpty());
    // No normal-colour ink remains, so the disabled colour replaces the normal one rather than
    // drawing over it.
    EXPECT_TRUE(InkBounds(disabled, area, 0xC80000).IsEmpty());
}

// "&" splits a caption into two lines: the first centred from 2 to half the height, the
// second from there to the bottom; the whole caption sinks a pixel while pressed.
TEST(CUIButton, AmpersandCaptionsMakeTwoLines)
{
    // An 80 × 32 button: the first line's band is 2..16 in button rows, centre 9, i.e. dialog row
    // 29; the second's is 16..32, centre 24, dialog row 44. All three text colours match so only
    // position changes when pressed.
    ButtonDialog d(R"(ButtonNoPictureBG="1" Text="█&█" FontData="Microsoft Sans Serif,12,0,0,0" ControlTextNormalColor="200,0,0" ControlTextHoverColor="200,0,0" ControlTextPressedColor="200,0,0")",
                   "0,0,80,32");
    const plat::Bitmap shot = d.Shot();
    test::SaveShot(shot, "button-two-lines.png");
    // Ink is searched in two bands split at dialog row 36 (button row 16) so each line is measured
    // alone.
    const plat::Rect first = InkBounds(shot, {21, 20, 99, 36}, 0xC80000);
    const plat::Rect second = InkBounds(shot, {21, 36, 99, 52}, 0xC80000);
    ASSERT_FALSE(first.IsEmpty());
    ASSERT_FALSE(second.IsEmpty());
    EXPECT_GE(first.top, 22);
    EXPECT_NEAR((first.top + first.bottom) / 2.0, 20 + (2 + 16) / 2.0, 1.5);
    EXPECT_NEAR((second.top + second.bottom) / 2.0, 20 + (16 + 32) / 2.0, 1.5);
    // Both lines hold the same glyph and are centred horizontally, so their left edges coincide.
    EXPECT_EQ(first.left, second.left);

    plat::test::MouseMove(d.Hwnd(), {5, 5});
    plat::test::MouseDown(d.Hwnd(), {5, 5});
    const plat::Bitmap pressed = d.Shot();
    // The split moves to row 37 while pressed so the first line, sunk by one pixel, still falls
    // wholly in its band.
    EXPECT_EQ(InkBounds(pressed, {21, 20, 99, 37}, 0xC80000), first.Offset(1, 1));
    EXPECT_EQ(InkBounds(pressed, {21, 37, 99, 52}, 0xC80000), second.Offset(1, 1));
    plat::test::MouseUp(d.Hwnd(), {5, 5});

    // With two ampersands, nothing at all is drawn inside the face.
    d.button->SetText("█&█&█");
    EXPECT_TRUE(InkBounds(d.Shot(), {21, 21, 99, 51}, 0xC80000).IsEmpty());
}

// Long captions (past any short-string buffer) are drawn whole, centred.
TEST(CUIButton, LongCaptionsAreDrawnWhole)
{
    ButtonDialog d(R"(ButtonNoPictureBG="1" Text="████████" ControlTextNormalColor="200,0,0")", "0,0,160,30");
    // The expected width is measured with the button's own font on a throwaway 1 × 1 bitmap, so
    // the check does not depend on the font's metrics.
    plat::Bitmap scratch(1, 1);
    plat::DC dc(scratch);
    dc.SelectFont(d.button->GetFontData().Get());
    const int width = dc.GetTextExtent("████████").cx;
    const plat::Rect ink = InkBounds(d.Shot(), {21, 21, 179, 49}, 0xC80000);
    EXPECT_NEAR(ink.Width(), width, 2);
    // The 160-wide button spans dialog x 20..179, so a centred caption's middle is at 20 + 80 =
    // 100.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 20 + 80, 1.5);
}

TEST(CUIButton, TextRectanglePlacesTheCaption)
{
    // TextRt spans button x 0..20, so a caption centred in it has its middle at dialog x 20 + 10 =
    // 30 rather than at the button's middle, 60.
    ButtonDialog d(R"(ButtonNoPictureBG="1" Text="█" TextRt="0,0,20,30" ControlTextNormalColor="200,0,0")", "0,0,80,30");
    const plat::Rect ink = InkBounds(d.Shot(), {21, 21, 99, 49}, 0xC80000);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 20 + 10, 1.5);
}

TEST(CUIButton, ClickNotifiesTheDialogWithCodeZeroAndItsId)
{
    ButtonDialog d(kAllPictures);
    std::vector<std::tuple<plat::UINT, int, int, CControlUI*>> calls;
    // Every notification is recorded as (message, code, id, control pointer).
    d.dialog->SetNotifyCallback(
        [&](plat::UINT message, int code, int id, std::shared_ptr<CControlUI> control, plat::LPARAM) {
            calls.emplace_back(message, code, id, control.get());
            return 1;
        },
        0);
    plat::test::Click(d.Hwnd(), {5, 5});
    ASSERT_EQ(calls.size(), 1u);
    // A click is reported as WM_COMMAND with code 0, the control id 7 and the button itself.
    EXPECT_EQ(calls[0], std::make_tuple(plat::WM_COMMAND, 0, kId, static_cast<CControlUI*>(d.button.get())));
    // A press that ends outside is no click.
    plat::test::MouseDown(d.Hwnd(), {5, 5});
    // x 100 is past the 60-pixel width, so the release happens outside.
    plat::test::MouseUp(d.Hwnd(), {100, 5});
    EXPECT_EQ(calls.size(), 1u);
}

// A press is held like a desktop button's: the pointer leaving shows the button un-pressed,
// coming back while the button is still held shows it pressed again (face and sunk caption),
// and a release outside is no click.
TEST(CUIButton, AHeldPressFollowsThePointerOutAndBackIn)
{
    // The caption has one colour in every state, so only its position shows whether it is sunk.
    ButtonDialog d(kAllPictures + R"( Text="█" ControlTextNormalColor="10,10,10" ControlTextHoverColor="10,10,10"
                                     ControlTextPressedColor="10,10,10")");
    const auto clicks = test::RecordNotifications(*d.dialog);
    const plat::Rect area{21, 21, 79, 49};
    constexpr std::uint32_t kCaption = 0x0A0A0A;
    const plat::Rect caption = InkBounds(d.Shot(), area, kCaption);
    ASSERT_FALSE(caption.IsEmpty());
    // Reads whether the face is the pressed picture and checks the caption agrees: offset by (1,
    // 1) exactly when the face is pressed, unmoved otherwise.
    const auto showsPressed = [&] {
        const plat::Bitmap shot = d.Shot();
        const bool face = Rgb(shot, 22, 22) == kPressed;
        EXPECT_EQ(InkBounds(shot, area, kCaption), face ? caption.Offset(1, 1) : caption) << "caption and face disagree";
        return face;
    };
    const plat::Point inside{5, 5};
    const plat::Point outside{100, 5};

    plat::test::MouseMove(d.Hwnd(), inside);
    plat::test::MouseDown(d.Hwnd(), inside);
    EXPECT_TRUE(showsPressed());
    plat::test::MouseMove(d.Hwnd(), outside);
    EXPECT_FALSE(showsPressed());
    // Outside while held shows the normal picture, not hover.
    EXPECT_EQ(d.Face(), kNormal);
    // The window system may tell the button that the pointer left while it is held.
    plat::test::MouseAway();
    EXPECT_FALSE(showsPressed());
    plat::test::MouseMove(d.Hwnd(), inside);
    EXPECT_TRUE(showsPressed());
    plat::test::MouseMove(d.Hwnd(), outside);
    // Moving out before releasing makes the release happen outside, so no click is recorded.
    plat::test::MouseUp(d.Hwnd(), outside);
    EXPECT_FALSE(showsPressed());
    EXPECT_TRUE(clicks->empty());

    // Coming back after the release is hovering, not pressing.
    plat::test::MouseMove(d.Hwnd(), inside);
    EXPECT_EQ(d.Face(), kHover);
    plat::test::Click(d.Hwnd(), inside);
    EXPECT_EQ(*clicks, (test::Notifications{{0, kId}}));
}

TEST(CUIButton, ToolTipShowsItsTextAndLaterTexts)
{
    // The tooltip appears after a delay, so each check polls with WaitUntil; changing the text
    // while the tip shows must update the shown tip.
    ButtonDialog d(kAllPictures + R"( ToolTipsText="关闭")");
    plat::test::MouseMove(d.Hwnd(), {5, 5});
    EXPECT_TRUE(plat::test::WaitUntil([] { return plat::test::ShownToolTip() == "关闭"; }));
    d.button->SetToolTipText("启动F9");
    EXPECT_TRUE(plat::test::WaitUntil([] { return plat::test::ShownToolTip() == "启动F9"; }));
}

TEST(CUIButton, ButtonsWithoutToolTipShowNone)
{
    ButtonDialog d(kAllPictures + R"( ToolTipsText="")");
    plat::test::MouseMove(d.Hwnd(), {5, 5});
    // The pump gives a tooltip time to appear if one would; an empty text must show none.
    plat::test::Pump(700);
    EXPECT_EQ(plat::test::ShownToolTip(), "");
}

// A screen reader names a button by its caption (its lines as one), else by its tooltip.
TEST(CUIButton, AssistiveTechnologyReadsAPushButtonNamedByCaptionElseToolTip)
{
    struct Case {
        const char* attributes;
        const char* name;
    };
    // Cases: a caption wins over a tooltip; "&" between caption lines becomes a space; a tooltip
    // names a captionless button; with neither, the name is empty.
    for (const Case& c : {Case{R"(Text="Start" ToolTipsText="Starts the macro")", "Start"},
                          Case{R"(Text="Save&Settings")", "Save Settings"},
                          Case{R"(ToolTipsText="Close")", "Close"}, Case{"", ""}}) {
        ButtonDialog d(c.attributes);
        const plat::AccessibleDescription described = plat::DescribeAccessible(d.Hwnd());
        EXPECT_EQ(described.role, plat::AccessibleRole::PushButton) << c.attributes;
        EXPECT_EQ(described.name, c.name) << c.attributes;
        // A push button is never reported as checkable.
        EXPECT_FALSE(described.checkable);
    }
}

// Tab reaches the button, Space and Enter press it; the focus mark (a frame in the colour
// of the caption) shows only once the keyboard moved the focus.
TEST(CUIButton, TheKeyboardReachesAndPressesItWithAFocusMarkOnlyThen)
{
    ButtonDialog d(kAllPictures + R"( ControlTextNormalColor="10,20,30")");
    const auto seen = test::RecordNotifications(*d.dialog);
    EXPECT_NE(d.button->GetStyle() & plat::WS_TABSTOP, 0u);
    d.button->SetFocus();
    plat::test::Pump(20);
    // Row 40 at x 22 lies on the left edge where the focus frame would be drawn; focus set by code
    // must leave the picture there.
    EXPECT_EQ(Rgb(d.Shot(), 22, 40), kNormal) << "no mark while the focus came otherwise";

    plat::test::Key(d.Hwnd(), plat::VK_TAB);
    // With one tab stop in the dialog, Tab cycles back to the same button.
    EXPECT_EQ(plat::GetFocus(), d.Hwnd()) << "the only stop keeps the focus";
    plat::test::Pump(20);
    // The mark takes the normal caption colour, 10,20,30, i.e. 0x0A141E.
    EXPECT_EQ(Rgb(d.Shot(), 22, 40), 0x0A141Eu);
    // Three pixels further in, the picture still shows, so the mark is an outline.
    EXPECT_EQ(Rgb(d.Shot(), 25, 40), kNormal) << "a frame, not a fill";

    plat::test::Key(d.Hwnd(), plat::VK_SPACE, U" ");
    plat::test::Key(d.Hwnd(), plat::VK_RETURN, U"\r");
    // Space and Enter each send one click notification with code 0 and the id.
    EXPECT_EQ(*seen, (test::Notifications{{0, kId}, {0, kId}}));
}

}  // namespace
