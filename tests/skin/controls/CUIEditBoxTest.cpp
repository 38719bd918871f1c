/*
 * Tests the skinned edit boxes by building them from markup in a test dialog and checking their
 * window styles, text-area rectangles, painted pixels, keyboard handling and tool tips. Each test
 * opens its controls with test::OpenControls, reaches the edit window through test::WindowOf or
 * FindControlWindow, and drives it with simulated input or messages. Pixel checks read colours as
 * packed 0xRRGGBB through Rgb, so a markup colour of 200,0,0 is expected as 0xC80000.
 */
#include "skin/controls/CUIEditBox.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "plat/ui/ToolTip.h"
#include "skin/controls/CUIMultilineEdit.h"
#include "skin/controls/CUIPassWordEdit.h"
#include "skin/controls/CUISingleEdit.h"
#include "skin/controls/ControlTestDialog.h"

namespace {

using test::Rgb;

// Default fill of an edit box, in the packed 0xRRGGBB form that Rgb returns.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Asks the edit for the rectangle its text is laid out in, in the edit's client coordinates;
// EM_GETRECT fills the Rect passed through lParam.
plat::Rect FormatRect(plat::Window& edit)
{
    plat::Rect rect;
    edit.SendMessage(plat::EM_GETRECT, 0, reinterpret_cast<plat::LPARAM>(&rect));
    return rect;
}

// Sizes are compared first, so std::equal only runs on bitmaps of equal width and height; it then
// compares Stride() * Height() bytes of a against b, row padding included.
bool SamePixels(const plat::Bitmap& a, const plat::Bitmap& b)
{
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Bits(), a.Bits() + a.Stride() * a.Height(), b.Bits());
}

// Each tag must create its own control type, and attributes must turn into window styles.
// Attribute names match in any letter case (wsvscroll, WsHscroll), and WsHscroll="2" still adds
// the horizontal bar.
TEST(EditBox, KindsAndTheirStyles)
{
    const auto dialog = test::OpenControls(R"(
        <SingleEditBox ControlId="1" ControlSize="0,0,150,30"/>
        <MultilineEditBox ControlId="2" Pos="0,40" ControlSize="0,0,150,80" ReadOnly="1" wsvscroll="1"/>
        <MultilineEditBox ControlId="3" Pos="0,130" ControlSize="0,0,150,80" WsHscroll="2"/>
        <PassWordEditBox ControlId="4" Pos="200,0" ControlSize="0,0,150,30"/>)");
    // Indexed by id - 1, in the order the controls appear in the markup.
    const int types[] = {kControlSingleEdit, kControlMultilineEdit, kControlMultilineEdit, kControlPassWordEdit};
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(dialog->FindControl(id)->GetControlType(), types[id - 1]) << id;

    const std::uint32_t single = test::WindowOf(*dialog, 1)->GetStyle();
    // The single-line box is a multi-line edit without ES_WANTRETURN, so Enter goes to the dialog
    // rather than into the text, as the Enter test checks.
    EXPECT_TRUE(single & plat::ES_MULTILINE);
    EXPECT_FALSE(single & plat::ES_WANTRETURN);
    EXPECT_TRUE(single & plat::WS_TABSTOP);

    const std::uint32_t readOnly = test::WindowOf(*dialog, 2)->GetStyle();
    EXPECT_TRUE(readOnly & plat::ES_READONLY);
    EXPECT_TRUE(readOnly & plat::WS_VSCROLL);
    EXPECT_FALSE(readOnly & plat::WS_HSCROLL);
    const std::uint32_t scrolling = test::WindowOf(*dialog, 3)->GetStyle();
    EXPECT_FALSE(scrolling & plat::ES_READONLY);
    EXPECT_TRUE(scrolling & plat::WS_HSCROLL);
    // Only the editable multi-line box gets ES_WANTRETURN.
    EXPECT_TRUE(scrolling & plat::ES_WANTRETURN);

    EXPECT_TRUE(test::WindowOf(*dialog, 4)->GetStyle() & plat::ES_PASSWORD);
}

// One line sits in the middle: 3 pixels from the sides, as high as a line of the font.
// Several lines start 8 pixels in.
TEST(EditBox, TextAreas)
{
    const auto dialog = test::OpenControls(R"(
        <SingleEditBox ControlId="1" ControlSize="0,0,150,30"/>
        <MultilineEditBox ControlId="2" Pos="0,40" ControlSize="0,0,150,80"/>)");
    plat::Window& single = *test::WindowOf(*dialog, 1);
    const plat::Rect line = FormatRect(single);
    EXPECT_EQ(line.left, 3);
    EXPECT_EQ(line.right, 147);
    // Equal margins above and below inside the 30-pixel control: a 16-pixel line would give top 7
    // and bottom 23.
    EXPECT_EQ(line.top, 30 - line.bottom);
    EXPECT_GT(line.Height(), 8);
    EXPECT_LT(line.Height(), 24);
    // The text itself is drawn in the middle too: as much room above its ink as below.
    single.SetWindowText("Hg");
    const plat::Bitmap shot = test::Capture(single.GetSafeHwnd());
    // The range starts empty (top above bottom reversed), so a capture with no dark pixel fails
    // the EXPECT_LT below.
    int inkTop = 30, inkBottom = 0;
    // Scans inside a one-pixel margin and only the left 40 columns, where the two characters are
    // drawn; a packed value below 0x808080 counts as ink, which with dark text on white picks out
    // the glyph pixels.
    for (int y = 1; y < 29; ++y) {
        for (int x = 1; x < 40; ++x) {
            if (Rgb(shot, x, y) < 0x808080) {
                inkTop = std::min(inkTop, y);
                // inkBottom is exclusive, one row past the lowest ink.
                inkBottom = std::max(inkBottom, y + 1);
            }
        }
    }
    EXPECT_LT(inkTop, inkBottom);
    // Allows 4 pixels of difference: ink from row 9 to 23 gives 9 above and 7 below, which passes.
    EXPECT_NEAR(inkTop, 30 - inkBottom, 4);

    // A bigger font makes a higher line, still in the middle.
    dialog->FindControl(1)->SetFont(CFontData("Sans", 22, false, false, false));
    const plat::Rect bigger = FormatRect(single);
    EXPECT_GT(bigger.Height(), line.Height());
    EXPECT_EQ(bigger.top, 30 - bigger.bottom);

    // A multi-line box is inset 8 pixels on every side: 150 by 80 gives {8, 8, 142, 72}.
    EXPECT_EQ(FormatRect(*test::WindowOf(*dialog, 2)), (plat::Rect{8, 8, 142, 72}));
    // The rect is left, top, right, bottom, so the box becomes 100 by 60 and the text area follows
    // to 92 by 52.
    test::WindowOf(*dialog, 2)->MoveWindow({0, 40, 100, 100});
    EXPECT_EQ(FormatRect(*test::WindowOf(*dialog, 2)), (plat::Rect{8, 8, 92, 52}));
}

// One frame scenario: extra markup attributes, plus the colours expected for the outline and for
// the fill.
struct FrameCase {
    const char* name;
    std::string attributes;
    std::uint32_t frame;
    std::uint32_t fill;  // two pixels in, and all around the text area
};

class EditBoxFrames : public testing::TestWithParam<FrameCase> {};

// The outermost pixel on each side must be the frame colour; pixels two in from each side and
// those just outside the formatting rectangle must be the fill.
TEST_P(EditBoxFrames, OutlineAndFillAroundTheText)
{
    const FrameCase& c = GetParam();
    const auto dialog = test::OpenControls(R"(<SingleEditBox ControlId="1" Text="text" Pos="10,10" ControlSize="0,0,150,30" )" +
                                           c.attributes + "/>");
    plat::Window& edit = *test::WindowOf(*dialog, 1);
    // Typing and focus repaint the control; the frame stays over its painting.
    if (edit.IsWindowEnabled()) {
        edit.SetFocus();
        plat::test::TypeText(edit.GetSafeHwnd(), "more");
    }
    const plat::Bitmap shot = test::Capture(edit.GetSafeHwnd());
    const plat::Rect text = FormatRect(edit);
    for (const plat::Point edge : {plat::Point{0, 15}, plat::Point{149, 15}, plat::Point{75, 0}, plat::Point{75, 29}})
        EXPECT_EQ(Rgb(shot, edge.x, edge.y), c.frame) << edge.x << "," << edge.y;
    // text.bottom is exclusive, so it is the first row below the text area, like text.left - 1 and
    // text.top - 1.
    for (const plat::Point inside : {plat::Point{2, 15}, plat::Point{147, 15}, plat::Point{75, 2}, plat::Point{75, 27},
                                     plat::Point{text.left - 1, 15}, plat::Point{75, text.top - 1},
                                     plat::Point{75, text.bottom}})
        EXPECT_EQ(Rgb(shot, inside.x, inside.y), c.fill) << inside.x << "," << inside.y;
}

// The default frame is 0xDCDCDC around white; markup colours are used as given; while disabled,
// fixed greys replace both FrameColor and BGColor. The lambda names each case after its name
// field.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditBoxFrames,
    testing::Values(FrameCase{"Default", "", 0xDCDCDC, kWhite},
                    FrameCase{"Coloured", R"(framecolor="200,0,0" BGColor="0,0,200")", 0xC80000, 0x0000C8},
                    FrameCase{"Disabled", R"(bEnabled="0" FrameColor="200,0,0" BGColor="0,0,200")", 0xAAAAAA, 0xF0F0F0}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(EditBox, MultilineFramesItsWindowAndFillsBesideTheScrollBar)
{
    // The dialog is captured rather than the edit, so the check covers the frame drawn around the
    // edit's window and the strip beside its scroll bar.
    const auto dialog = test::OpenControls(
        R"(<MultilineEditBox ControlId="12" Pos="10,10" ControlSize="0,0,150,80" WsVscroll="1" FrameColor="200,0,0"/>)");
    auto edit = std::dynamic_pointer_cast<CUIMultilineEdit>(dialog->FindControl(12));
    ASSERT_NE(edit, nullptr);
    // Seen in the dialog, so that nothing of the dialog shows through.
    const plat::Bitmap framed = test::Capture(dialog->GetSafeHwnd());
    // x = 10 is the left edge of the control; y = 89 is its bottom row (40 + ... the control spans
    // 10 to 89).
    EXPECT_EQ(Rgb(framed, 10, 50), 0xC80000u);
    EXPECT_EQ(Rgb(framed, 85, 89), 0xC80000u);
    EXPECT_EQ(Rgb(framed, 14, 50), kWhite);
    // Nothing inside the outline may show the dialog background, including the area next to the
    // vertical scroll bar.
    EXPECT_FALSE(test::AnyPixel(framed, {11, 11, 159, 89}, test::kDialogBackground));

    // Without the frame flag, the edge pixel shows the white fill instead of the outline.
    edit->SetFrameFlag(false);
    EXPECT_EQ(Rgb(test::Capture(dialog->GetSafeHwnd()), 10, 50), kWhite);
}

// Enter in a single-line edit is the dialog's (IDOK), in a multi-line one a new line.
TEST(EditBox, EnterAddsALineOnlyWhereThereAreSeveral)
{
    const auto dialog = test::OpenControls(R"(
        <SingleEditBox ControlId="11" ControlSize="0,0,150,30"/>
        <MultilineEditBox ControlId="12" Pos="0,40" ControlSize="0,0,150,80"/>)");
    int oks = 0;
    // Counts WM_COMMAND IDOK with lParam 0, which means no button sent it, and swallows it so the
    // dialog stays open; every other message goes on to the normal handler.
    dialog->Subclass([&oks](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                            const std::function<plat::LRESULT(plat::UINT, plat::WPARAM, plat::LPARAM)>& next) {
        if (message == plat::WM_COMMAND && plat::LOWORD(wParam) == plat::IDOK && lParam == 0) {
            ++oks;
            return plat::LRESULT{0};
        }
        return next(message, wParam, lParam);
    });
    for (const int id : {11, 12}) {
        plat::Window& edit = *test::WindowOf(*dialog, id);
        edit.SetFocus();
        // The "\n" is typed as an Enter key press.
        plat::test::TypeText(edit.GetSafeHwnd(), "ab\ncd");
    }
    EXPECT_EQ(test::WindowOf(*dialog, 11)->GetWindowText(), "abcd");
    EXPECT_EQ(test::WindowOf(*dialog, 11)->SendMessage(plat::EM_GETLINECOUNT), 1);
    EXPECT_EQ(test::WindowOf(*dialog, 12)->GetWindowText(), "ab\r\ncd");
    EXPECT_EQ(test::WindowOf(*dialog, 12)->SendMessage(plat::EM_GETLINECOUNT), 2);
    // Only the single-line box passes Enter on to the dialog, so exactly one IDOK arrives.
    EXPECT_EQ(oks, 1);
}

TEST(EditBox, ReadOnlyTakesNoTyping)
{
    const auto dialog = test::OpenControls(
        R"(<MultilineEditBox ControlId="2" Text="fixed" ControlSize="0,0,150,80" ReadOnly="1" WsVscroll="1"/>)");
    plat::Window& edit = *test::WindowOf(*dialog, 2);
    edit.SetFocus();
    plat::test::TypeText(edit.GetSafeHwnd(), "typed");
    EXPECT_EQ(edit.GetWindowText(), "fixed");
    // The program still sets its text.
    dialog->FindControl(2)->SetText("first\r\nsecond");
    EXPECT_EQ(edit.GetWindowText(), "first\r\nsecond");
}

// A password box shows the same marks whatever was typed; its text is what was typed, at
// most 15 characters.
TEST(EditBox, PasswordsAreMasked)
{
    const auto dialog = test::OpenControls(R"(
        <PassWordEditBox ControlId="1" ControlSize="0,0,150,30"/>
        <PassWordEditBox ControlId="2" Pos="0,40" ControlSize="0,0,150,30"/>
        <SingleEditBox ControlId="3" Pos="0,80" ControlSize="0,0,150,30"/>
        <SingleEditBox ControlId="4" Pos="0,120" ControlSize="0,0,150,30"/>)");
    // Both pairs get the same two strings of equal length: the password captures must match
    // despite different texts, while the plain captures of those texts must differ.
    const char* typed[] = {"hunter2", "iiiiiii", "hunter2", "iiiiiii"};
    for (int id = 1; id <= 4; ++id) {
        plat::Window& edit = *test::WindowOf(*dialog, id);
        edit.SetFocus();
        plat::test::TypeText(edit.GetSafeHwnd(), typed[id - 1]);
    }
    // Moving focus away keeps caret and selection out of the captures.
    dialog->SetFocus();
    for (int id = 1; id <= 4; ++id)
        EXPECT_EQ(test::WindowOf(*dialog, id)->GetWindowText(), typed[id - 1]);
    EXPECT_TRUE(SamePixels(test::Capture(dialog->FindControlWindow(1)), test::Capture(dialog->FindControlWindow(2))));
    EXPECT_FALSE(SamePixels(test::Capture(dialog->FindControlWindow(3)), test::Capture(dialog->FindControlWindow(4))));
    // A non-zero mask character is set on the password box.
    EXPECT_NE(test::WindowOf(*dialog, 1)->SendMessage(plat::EM_GETPASSWORDCHAR), 0);

    plat::Window& password = *test::WindowOf(*dialog, 1);
    password.SetFocus();
    // Seven characters are already there, so of the sixteen typed only eight fit:
    // "hunter2abcdefgh" is 15 characters.
    plat::test::TypeText(password.GetSafeHwnd(), "abcdefghijklmnop");
    EXPECT_EQ(password.GetWindowText(), "hunter2abcdefgh");
}

// The text takes TextColor (grey while disabled) and the fill lies behind it too, also in
// a read-only box.
TEST(EditBox, TextAndFillColours)
{
    const auto dialog = test::OpenControls(R"(
        <SingleEditBox ControlId="11" Text="WWWW" ControlSize="0,0,150,30" FontData="Sans,18,0,1,0"
                       TextColor="200,0,0" BGColor="0,0,120"/>
        <MultilineEditBox ControlId="12" Text="WWWW" Pos="0,40" ControlSize="0,0,150,80" FontData="Sans,18,0,1,0"
                          TextColor="200,0,0" BGColor="0,0,120" ReadOnly="1"/>)");
    for (const int id : {11, 12}) {
        const plat::HWND hwnd = dialog->FindControlWindow(id);
        plat::SendMessage(hwnd, plat::EM_SETSEL, static_cast<plat::WPARAM>(-1), 0);  // the focus selected it all
        const plat::Bitmap shot = test::Capture(hwnd);
        EXPECT_TRUE(test::AnyPixel(shot, {3, 3, 140, 40}, 0xC80000)) << id;
        // (140, 20) lies right of the short text, where BGColor 0,0,120 is expected as 0x000078.
        EXPECT_EQ(Rgb(shot, 140, 20), 0x000078u) << id;
        dialog->FindControl(id)->SetEnabled(false);
        const plat::Bitmap disabled = test::Capture(hwnd);
        EXPECT_FALSE(test::AnyPixel(disabled, {0, 0, 150, 30}, 0xC80000)) << id;
        EXPECT_TRUE(test::AnyPixel(disabled, {3, 3, 140, 40}, 0x6D6D6D)) << id;  // the system's grey text
        // While disabled, 0xF0F0F0 replaces BGColor as the fill.
        EXPECT_EQ(Rgb(disabled, 140, 20), 0xF0F0F0u) << id;
    }
}

// Every kind of edit box shows its ToolTipsText (name in any letter case) and later texts.
TEST(EditBox, ToolTipsShowTheirTextAndLaterTexts)
{
    const auto dialog = test::OpenControls(R"(
        <SingleEditBox ControlId="1" ControlSize="0,0,150,30" ToolTipsText="名字"/>
        <MultilineEditBox ControlId="2" Pos="0,40" ControlSize="0,0,150,80" tooltipstext="说明"/>
        <PassWordEditBox ControlId="3" Pos="200,0" ControlSize="0,0,150,30" ToolTipsText="密码"/>)");
    const std::pair<int, const char*> tips[] = {{1, "名字"}, {2, "说明"}, {3, "密码"}};
    for (const auto& [id, text] : tips) {
        // (20, 10) is inside every control; WaitUntil polls because the tip appears only after a
        // hover delay.
        plat::test::MouseMove(dialog->FindControlWindow(id), {20, 10});
        EXPECT_TRUE(plat::test::WaitUntil([&] { return plat::test::ShownToolTip() == text; })) << id;
        // Moving the mouse away ends the tip, so the next control's tip has to be shown afresh.
        plat::test::MouseAway();
    }
    // A text set after creation must replace the one from the markup.
    dialog->FindControl(1)->SetToolTipText("新的");
    plat::test::MouseMove(dialog->FindControlWindow(1), {20, 10});
    EXPECT_TRUE(plat::test::WaitUntil([] { return plat::test::ShownToolTip() == "新的"; }));
    plat::test::MouseAway();
}

}  // namespace
