/*
 * Tests CUILabel, a static text control that sizes itself to its text. It covers layout from the
 * top-left corner, how alignment styles keep one edge or centre fixed while the label resizes,
 * line breaking under a maximum width, state colours, background fills, click notification and
 * tool tips. LabelDialog builds a one-label skin over a dialog whose background is kDialog.
 * Measure lays text out in the label's own font on a scratch bitmap, so expected sizes follow the
 * font actually used.
 */
#include "skin/controls/CUILabel.h"

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "plat/ui/ToolTip.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/PixelScan.h"

namespace {

using test::InkBounds;
using test::Rgb;

constexpr int kId = 5;
// The dialog background 10,142,216 written as hex; a pixel of this colour shows where the label is
// transparent.
constexpr std::uint32_t kDialog = 0x0A8ED8;

struct LabelDialog {
    explicit LabelDialog(const std::string& attributes, const test::SkinPictures& pictures = {})
    {
        test::UseDialogSkin(R"(<Dialog Size="300,200" BackGroundColor="10,142,216"><Container><Label ControlId="5" Pos="20,30" )" +
                                attributes + "/></Container></Dialog>",
                            pictures);
        dialog = test::OpenDialog();
        label = std::dynamic_pointer_cast<CUILabel>(dialog->FindControl(kId));
        EXPECT_NE(label, nullptr);
    }
    ~LabelDialog() { plat::test::MouseAway(); }

    plat::Rect Place() const { return label->GetRectInParent(); }
    // The extent of one line of `text` in the label's font, as the text is laid out.
    plat::Size Measure(std::string_view text) const
    {
        // A one-pixel bitmap is enough, because DT_CALCRECT only measures into bounds and draws
        // nothing, and DT_NOPREFIX keeps an ampersand from being treated as a prefix.
        plat::Bitmap scratch(1, 1);
        plat::DC dc(scratch);
        dc.SelectFont(label->GetFontData().Get());
        plat::Rect bounds;
        dc.DrawText(text, bounds, plat::DT_CALCRECT | plat::DT_NOPREFIX);
        return {bounds.Width(), bounds.Height()};
    }
    plat::Bitmap Shot() const { return test::Capture(dialog->GetSafeHwnd()); }

    std::shared_ptr<test::SkinDialog> dialog;
    std::shared_ptr<CUILabel> label;
};

// A label is as wide as its widest line and (lines + 1) lines high, from its top-left corner.
TEST(CUILabel, SizesItselfToItsText)
{
    {
        SCOPED_TRACE("one line");
        LabelDialog d(R"(Text="热键模式")");
        const plat::Size extent = d.Measure("热键模式");
        // One line of text gives a height of two line heights, since the label is one line taller
        // than its text.
        EXPECT_EQ(d.Place(), plat::Rect::FromSize(20, 30, extent.cx, extent.cy * 2));
    }
    {
        SCOPED_TRACE("two lines");
        LabelDialog d("Text=\"ab\nthe longer line\"");
        const plat::Size extent = d.Measure("the longer line");
        // The width follows the longer second line, and two lines give three line heights.
        EXPECT_EQ(d.Place(), plat::Rect::FromSize(20, 30, extent.cx, extent.cy * 3));
    }
    {
        SCOPED_TRACE("empty text takes the size rectangle");
        LabelDialog d(R"(ControlSize="0,0,70,13")");
        // With no text the ControlSize rectangle is used, and its 13-pixel height is still doubled
        // to 26.
        EXPECT_EQ(d.Place(), plat::Rect::FromSize(20, 30, 70, 26));
    }
    {
        SCOPED_TRACE("set later");
        LabelDialog d(R"(Text="x")");
        // SetText resizes the label again, keeping the same top-left corner.
        d.label->SetText("进程优先级");
        const plat::Size extent = d.Measure("进程优先级");
        EXPECT_EQ(d.Place(), plat::Rect::FromSize(20, 30, extent.cx, extent.cy * 2));
        EXPECT_EQ(d.label->GetWindowText(), "进程优先级");
    }
}

// A label sized to its text shows it on as many lines as it has: words never wrap.
TEST(CUILabel, MixedTextStaysOnItsLine)
{
    LabelDialog d(R"(Text="可以自定义的内容 the value" LabelBackColor="255,255,0")");
    const plat::Rect place = d.Place();
    const plat::Bitmap shot = d.Shot();
    // The text's ink lies in the top half, and every pixel of the bottom half must be the yellow
    // background, so no wrapped line spilled into it.
    EXPECT_FALSE(InkBounds(shot, {place.left, place.top, place.right, place.top + place.Height() / 2}, 0xFFFF00).IsEmpty());
    for (int y = place.top + place.Height() / 2; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x)
            ASSERT_EQ(Rgb(shot, x, y), 0xFFFF00u) << x << ", " << y;
}

TEST(CUILabel, AlignmentStylesDecideWhichWayItGrows)
{
    struct Case {
        std::uint32_t style;
        const char* name;
    };
    for (const Case c : {Case{plat::SS_RIGHT, "right"}, Case{plat::SS_CENTER, "centre"},
                         Case{plat::SS_CENTERIMAGE, "centre vertically"}}) {
        SCOPED_TRACE(c.name);
        // The label starts at 200 by 40 with no text, so setting short text shrinks it, and the
        // style decides which point stays fixed.
        LabelDialog d(R"(ControlSize="0,0,200,40")");
        d.label->ModifyStyle(0, c.style);
        const plat::Rect before = d.Place();
        d.label->SetText("abc");
        const plat::Size extent = d.Measure("abc");
        const plat::Rect after = d.Place();
        EXPECT_EQ(after.Width(), extent.cx);
        EXPECT_EQ(after.Height(), extent.cy * 2);
        // SS_RIGHT keeps the right edge, SS_CENTER the horizontal centre and SS_CENTERIMAGE the
        // vertical centre; every other style keeps the top.
        if (c.style == plat::SS_RIGHT) {
            EXPECT_EQ(after.right, before.right);
        }
        if (c.style == plat::SS_CENTER) {
            EXPECT_NEAR(after.left + after.Width() / 2.0, before.left + before.Width() / 2.0, 1);
        }
        if (c.style == plat::SS_CENTERIMAGE) {
            EXPECT_NEAR(after.top + after.Height() / 2.0, before.top + before.Height() / 2.0, 1);
        }
        else
            EXPECT_EQ(after.top, before.top);
    }
}

TEST(CUILabel, AMaximumWidthBreaksLongLinesAndAMaximumHeightCaps)
{
    LabelDialog d(R"(Text="x")");
    const std::string text = "可以自定义的内容可以自定义的内容";
    const int oneChar = d.Measure("可").cx;
    // With a width of five characters and no height limit, the sixteen characters break into lines
    // of 5, 5, 5 and 1. That gives three newlines, and four lines plus one gives a height of five
    // line heights.
    d.label->SetTextSized(text, oneChar * 5, 0);
    const std::string shown = d.label->GetWindowText();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3);
    EXPECT_EQ(shown.substr(0, shown.find('\n')), "可以自定义");
    const int lineHeight = d.Measure("可").cy;
    EXPECT_EQ(d.Place(), plat::Rect::FromSize(20, 30, oneChar * 5, lineHeight * 5));

    // A height cap of one line overrides the usual extra line, and the width follows the text
    // rather than the 500-pixel limit.
    d.label->SetTextSized("short", 500, lineHeight);
    EXPECT_EQ(d.label->GetWindowText(), "short");
    EXPECT_EQ(d.Place(), plat::Rect::FromSize(20, 30, d.Measure("short").cx, lineHeight));

    // Words break at their spaces; a word wider than the line breaks inside.
    struct Case {
        const char* text;
        const char* widest;
        const char* shown;
    };
    // The first case is measured with a trailing space, yet the shown line drops it. In the second
    // case the long word is wider than the measured five letters, so it is cut into five-letter
    // pieces.
    for (const Case& c : {Case{"Everything goes back. Continue?", "goes back. ", "Everything\ngoes back.\nContinue?"},
                          Case{"go Unbreakable", "Unbre", "go\nUnbre\nakabl\ne"}}) {
        SCOPED_TRACE(c.text);
        d.label->SetTextSized(c.text, d.Measure(c.widest).cx, 0);
        EXPECT_EQ(d.label->GetWindowText(), c.shown);
    }
}

TEST(CUILabel, TextColourFollowsStateAndDisabledDefaultsToGrey)
{
    LabelDialog d(R"(Text="██" FontData="Microsoft Sans Serif,20,0,0,0" ControlTextNormalColor="200,0,0" ControlTextHoverColor="0,150,0")");
    const plat::Rect area = d.Place();
    // 0xC80000 is the normal colour 200,0,0, and 0x009600 further down is the hover colour.
    EXPECT_FALSE(InkBounds(d.Shot(), area, 0xC80000).IsEmpty());
    // Transparent: the dialog shows around the text.
    EXPECT_EQ(Rgb(d.Shot(), area.right - 1, area.bottom - 1), kDialog);
    plat::test::MouseMove(d.label->GetSafeHwnd(), {2, 2});
    EXPECT_FALSE(InkBounds(d.Shot(), area, 0x009600).IsEmpty());
    plat::test::MouseAway();
    // Disabled text turns grey 140,140,140 even though no disabled colour is set, and the normal
    // red disappears.
    d.label->SetEnabled(false);
    const plat::Bitmap disabled = d.Shot();
    test::SaveShot(disabled, "label-disabled.png");
    EXPECT_FALSE(InkBounds(disabled, area, 0x8C8C8C).IsEmpty());
    EXPECT_TRUE(InkBounds(disabled, area, 0xC80000).IsEmpty());
}

TEST(CUILabel, ABackgroundColourOrPictureFillsTheLabel)
{
    {
        SCOPED_TRACE("colour");
        LabelDialog d(R"(Text="ab" LabelBackColor="255,255,0")");
        const plat::Rect r = d.Place();
        EXPECT_EQ(Rgb(d.Shot(), r.right - 1, r.bottom - 1), 0xFFFF00u);
        // The pixel just outside the label's bottom-right corner shows the dialog, so the fill
        // stops at the label's edge.
        EXPECT_EQ(Rgb(d.Shot(), r.right, r.bottom), kDialog);
    }
    {
        SCOPED_TRACE("picture, stretched");
        // A 2 by 2 green picture covering both far corners shows it is stretched over the whole
        // label.
        LabelDialog d(R"(Text="ab" LabelBackPicture="bg.png")", {{"bg.png", test::SolidPng(2, 2, 0xFF00FF00)}});
        const plat::Rect r = d.Place();
        EXPECT_EQ(Rgb(d.Shot(), r.left, r.top), 0x00FF00u);
        EXPECT_EQ(Rgb(d.Shot(), r.right - 1, r.bottom - 1), 0x00FF00u);
    }
    {
        SCOPED_TRACE("icon in the corner");
        LabelDialog d(R"(ControlSize="0,0,40,20" LabelBackIco="icon.png")", {{"icon.png", test::SolidPng(4, 4, 0xFFFF0000)}});
        const plat::Rect r = d.Place();
        // The 4 by 4 icon covers a 16 by 16 square at the top-left corner: pixel 15 is red and
        // pixel 16 is the dialog.
        EXPECT_EQ(Rgb(d.Shot(), r.left + 15, r.top + 15), 0xFF0000u);
        EXPECT_EQ(Rgb(d.Shot(), r.left + 16, r.top + 16), kDialog);
    }
    {
        SCOPED_TRACE("missing picture: transparent; names are exact");
        // The picture file is never supplied and the colour attribute is lowercase; the label
        // stays transparent, so neither takes effect.
        LabelDialog d(R"(Text="ab" LabelBackPicture="gone.png" labelbackcolor="255,255,0")");
        const plat::Rect r = d.Place();
        EXPECT_EQ(Rgb(d.Shot(), r.right - 1, r.bottom - 1), kDialog);
    }
}

TEST(CUILabel, AClickNotifiesTheDialogOnlyWhileEnabled)
{
    LabelDialog d(R"(Text="点击")");
    std::vector<std::pair<int, int>> calls;
    d.dialog->SetNotifyCallback(
        [&](plat::UINT message, int code, int id, std::shared_ptr<CControlUI>, plat::LPARAM) {
            EXPECT_EQ(message, plat::WM_COMMAND);
            calls.emplace_back(code, id);
            return 1;
        },
        0);
    plat::test::Click(d.label->GetSafeHwnd(), {2, 2});
    // One click gives a single WM_COMMAND with code 0 and the label's id, and leaves the label
    // unpressed.
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{0, kId}}));
    EXPECT_FALSE(d.label->IsPressed());
    d.label->SetEnabled(false);
    // A disabled label ignores the click, so the count stays at one.
    plat::test::Click(d.label->GetSafeHwnd(), {2, 2});
    EXPECT_EQ(calls.size(), 1u);
}

TEST(CUILabel, ToolTipShowsItsText)
{
    LabelDialog d(R"(Text="热键模式" ToolTipsText="选择热键的模式")");
    plat::test::MouseMove(d.label->GetSafeHwnd(), {2, 2});
    // The tip appears after a delay, so the check polls until the shown tool tip holds the
    // ToolTipsText value.
    EXPECT_TRUE(plat::test::WaitUntil([] { return plat::test::ShownToolTip() == "选择热键的模式"; }));
}

}  // namespace
