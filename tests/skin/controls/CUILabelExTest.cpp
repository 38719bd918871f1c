/*
 * Tests CUILabelEx, a label built from text segments, each with its own per-state colours. It
 * covers how the comma-separated segment attribute is parsed, how segments are drawn side by side,
 * how SetSegment edits them and how colours switch on hover. LabelExDialog loads a one-label
 * dialog skin, opens it and finds the control by its id. The pixel tests capture the dialog and
 * locate each colour's ink with InkBounds.
 */
#include "skin/controls/CUILabelEx.h"

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/PixelScan.h"

namespace {

using test::InkBounds;

struct LabelExDialog {
    explicit LabelExDialog(const std::string& attributes)
    {
        test::UseDialogSkin(R"(<Dialog Size="300,100" BackGroundColor="255,255,255"><Container><LabelEx ControlId="9" Pos="10,10" FontData="Microsoft Sans Serif,20,0,0,0" )" +
                            attributes + "/></Container></Dialog>");
        dialog = test::OpenDialog();
        // Id 9 matches the ControlId in the skin; the cast yields null if the control found there
        // is not a CUILabelEx.
        label = std::dynamic_pointer_cast<CUILabelEx>(dialog->FindControl(9));
        EXPECT_NE(label, nullptr);
    }
    // Moving the mouse away on teardown keeps a hover from one test from carrying into the next.
    ~LabelExDialog() { plat::test::MouseAway(); }
    plat::Bitmap Shot() const { return test::Capture(dialog->GetSafeHwnd()); }

    std::shared_ptr<test::SkinDialog> dialog;
    std::shared_ptr<CUILabelEx> label;
};

TEST(CUILabelEx, SegmentTextsCarryUpToSixColourGroups)
{
    struct Case {
        const char* value;
        std::size_t segments;
        std::array<plat::COLORREF, kStateCount> colors;
    };
    // A value is the text followed by groups of four numbers: a state index, then red, green and
    // blue. The first case has six parts, which is not one plus a multiple of four, so nothing is
    // stored. State 7 is outside the six slots and is skipped. The fifth case gives seven groups
    // for state 0 and expects the sixth, 6,6,6, so only six groups are read and later ones
    // overwrite earlier ones. In the last case 300 comes back as 44, that is 300 minus 256.
    const Case cases[] = {
        {"a,0,255,0,0,4", 0, {}},                       // 6 parts: ignored
        {"a,4,0,0,255", 1, {0, 0, 0, 0, plat::RGB(0, 0, 255), 0}},
        {"a,0,1,2,3,5,4,5,6", 1, {plat::RGB(1, 2, 3), 0, 0, 0, 0, plat::RGB(4, 5, 6)}},
        {"a,7,1,2,3,1,9,9,9", 1, {0, plat::RGB(9, 9, 9), 0, 0, 0, 0}},  // state 7 skipped
        {"a,0,1,1,1,0,2,2,2,0,3,3,3,0,4,4,4,0,5,5,5,0,6,6,6,0,7,7,7", 1, {plat::RGB(6, 6, 6), 0, 0, 0, 0, 0}},
        {"a,0,300,0,0", 1, {plat::RGB(44, 0, 0), 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // A bare control without a window is enough to test parsing.
        CUILabelEx label({});
        label.SetAttribute("labelextext", c.value);
        ASSERT_EQ(label.GetSegments().size(), c.segments);
        if (c.segments == 1) {
            EXPECT_EQ(label.GetSegments()[0].text, "a");
            EXPECT_EQ(label.GetSegments()[0].colors, c.colors);
        }
    }
}

TEST(CUILabelEx, SegmentsAreDrawnSideBySideInTheirColours)
{
    LabelExDialog d(R"(LabelExText="██,0,200,0,0" LabelExText="██,0,0,0,200" ControlTextNormalColor="0,150,0")");
    EXPECT_EQ(d.label->GetWindowText(), "████");
    const plat::Bitmap shot = d.Shot();
    test::SaveShot(shot, "labelex-segments.png");
    const plat::Rect area = d.label->GetRectInParent();
    // 0xC80000 and 0x0000C8 are red 200 and blue 200, as written in the two segments.
    const plat::Rect red = InkBounds(shot, area, 0xC80000);
    const plat::Rect blue = InkBounds(shot, area, 0x0000C8);
    ASSERT_FALSE(red.IsEmpty());
    ASSERT_FALSE(blue.IsEmpty());
    // The one-pixel slack lets the two ink boxes touch without failing.
    EXPECT_LE(red.right, blue.left + 1);
    EXPECT_NEAR(red.top, blue.top, 1);
    // A segment without a colour for the state takes the control's colour.
    d.label->SetSegment(2, "█", 4, plat::RGB(0, 0, 200));
    // Index 2 equals the segment count, so SetSegment appends; the new green ink must start at or
    // after the blue's right edge.
    const plat::Rect green = InkBounds(d.Shot(), d.label->GetRectInParent(), 0x009600);
    ASSERT_FALSE(green.IsEmpty());
    EXPECT_GE(green.left, blue.right - 1);
}

TEST(CUILabelEx, SetSegmentReplacesAppendsOrIgnoresAndResizes)
{
    LabelExDialog d(R"(LabelExText="ab,0,200,0,0")");
    const int before = d.label->GetRectInParent().Width();
    // Replacing segment 0 changes its text and adds a state-5 colour but keeps its normal red.
    // Index 1 appends, but state 9 is out of range, so no colour is set. Index 3 is past the end
    // and is ignored.
    d.label->SetSegment(0, "abcd", 5, plat::RGB(1, 2, 3));
    d.label->SetSegment(1, "ef", 9, plat::RGB(4, 5, 6));
    d.label->SetSegment(3, "ignored", 0, plat::RGB(7, 8, 9));
    ASSERT_EQ(d.label->GetSegments().size(), 2u);
    EXPECT_EQ(d.label->GetSegments()[0].colors[kStateNormal], plat::RGB(200, 0, 0));
    EXPECT_EQ(d.label->GetSegments()[0].colors[kStatePressed], plat::RGB(1, 2, 3));
    EXPECT_EQ(d.label->GetSegments()[1].colors, (std::array<plat::COLORREF, kStateCount>{}));
    EXPECT_EQ(d.label->GetWindowText(), "abcdef");
    // The text grows from two characters to six, so the width must more than double.
    EXPECT_GT(d.label->GetRectInParent().Width(), before * 2);
}

TEST(CUILabelEx, HoverPicksTheHoverColours)
{
    // State 4 is the hover slot: the ink is red when idle and turns blue once the mouse is over
    // the label.
    LabelExDialog d(R"(LabelExText="██,0,200,0,0,4,0,0,200")");
    const plat::Rect area = d.label->GetRectInParent();
    EXPECT_FALSE(InkBounds(d.Shot(), area, 0xC80000).IsEmpty());
    plat::test::MouseMove(d.label->GetSafeHwnd(), {2, 2});
    EXPECT_FALSE(InkBounds(d.Shot(), area, 0x0000C8).IsEmpty());
    EXPECT_TRUE(InkBounds(d.Shot(), area, 0xC80000).IsEmpty());
}

}  // namespace
