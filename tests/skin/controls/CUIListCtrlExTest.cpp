/*
 * Tests CUIListCtrlEx, an owner-drawn report list with no column header and fixed-height rows.
 * Each row can carry a ListRowStyle with per-cell background, text colour, text offset and format.
 * The ListCtrl fixture opens a 300 by 200 list at 10,10 and inserts two columns. Helpers send
 * standard list-view messages to select a row and read cell and row rectangles. Shot captures the
 * list window alone, so pixel coordinates are relative to the list's client area.
 */
#include "skin/controls/CUIListCtrlEx.h"

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/controls/ControlTestDialog.h"
#include "skin/controls/PixelScan.h"

namespace {

using test::InkBounds;
using test::Rgb;
using test::RgbOf;

// kRow is the fixed row height; rows sit back to back from y 0 because there is no header.
constexpr int kRow = CUIListCtrlEx::kRowHeight;
constexpr std::uint32_t kBackground = RgbOf(kListBackground);
constexpr std::uint32_t kGrid = RgbOf(CUIListCtrlEx::kGridLineColor);
constexpr std::uint32_t kSelected = RgbOf(CUIListCtrlEx::kSelectedBackground);

constexpr plat::COLORREF kRed = plat::RGB(200, 40, 40);
constexpr plat::COLORREF kGreen = plat::RGB(40, 160, 60);
constexpr plat::COLORREF kBlack = plat::RGB(0, 0, 0);
constexpr plat::COLORREF kYellow = plat::RGB(250, 230, 20);

// Two columns, 100 and 150 pixels wide, in a list of 300 × 200 pixels.
class ListCtrl : public testing::Test {
protected:
    void SetUp() override
    {
        dialog_ = test::OpenControls(
            R"(<listctrlex ControlId="5" Pos="10,10" ControlSize="0,0,300,200" FontData="Sans,14,0,1,0"/>)");
        list_ = std::dynamic_pointer_cast<CUIListCtrlEx>(dialog_->FindControl(5));
        ASSERT_NE(list_, nullptr);
        ASSERT_EQ(list_->InsertColumn(0, 100), 0);
        ASSERT_EQ(list_->InsertColumn(1, 150), 1);
    }

    plat::Bitmap Shot() const { return test::Capture(list_->GetSafeHwnd()); }
    void Select(int row)
    {
        plat::LVITEM state;
        state.state = plat::LVIS_SELECTED;
        state.stateMask = plat::LVIS_SELECTED;
        list_->SendMessage(plat::LVM_SETITEMSTATE, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(&state));
    }
    plat::Rect CellRect(int row, int column) const
    {
        // For LVM_GETSUBITEMRECT the rectangle carries the request in: left holds LVIR_LABEL and
        // top holds the column index, and the call overwrites it with the result.
        plat::Rect rect{plat::LVIR_LABEL, column, 0, 0};
        list_->SendMessage(plat::LVM_GETSUBITEMRECT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(&rect));
        return rect;
    }
    plat::Rect RowRect(int row) const
    {
        // LVM_GETITEMRECT reads the kind of rectangle from left, here the whole row.
        plat::Rect rect{plat::LVIR_BOUNDS, 0, 0, 0};
        list_->SendMessage(plat::LVM_GETITEMRECT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(&rect));
        return rect;
    }

    std::shared_ptr<test::SkinDialog> dialog_;
    std::shared_ptr<CUIListCtrlEx> list_;
};

TEST_F(ListCtrl, AHeaderlessOwnerDrawnReportListWithFortyPixelRows)
{
    EXPECT_EQ(list_->GetControlType(), kControlListCtrl);
    EXPECT_EQ(list_->GetRectInParent(), (plat::Rect{10, 10, 310, 210}));
    const std::uint32_t style = list_->GetStyle();
    for (const std::uint32_t bit : {plat::WS_VSCROLL, plat::WS_TABSTOP, plat::LVS_REPORT, plat::LVS_OWNERDRAWFIXED,
                                    plat::LVS_NOCOLUMNHEADER, plat::LVS_NOSORTHEADER})
        EXPECT_TRUE(style & bit) << std::hex << bit;
    EXPECT_EQ(list_->RowHeight(), kRow);

    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(list_->InsertRow(i, {"a", "b", "dropped"}, nullptr), i);
    EXPECT_EQ(RowRect(0), (plat::Rect{0, 0, 300, kRow}));
    EXPECT_EQ(RowRect(2), (plat::Rect{0, 2 * kRow, 300, 3 * kRow}));
    char text[8] = {};
    plat::LVITEM read;
    read.iSubItem = 1;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    // The message returns the copied text length, 1 for the text read from row 2's second column.
    EXPECT_EQ(list_->SendMessage(plat::LVM_GETITEMTEXT, 2, reinterpret_cast<plat::LPARAM>(&read)), 1);
    EXPECT_STREQ(text, "b");

    // Below the rows: the list's own background.
    const plat::Bitmap shot = Shot();
    // Three rows end at 3 × kRow, so 20 pixels below them lies unpainted list background.
    EXPECT_EQ(Rgb(shot, 150, 3 * kRow + 20), kBackground);
}

// Each cell is filled 2 pixels in from the row's top and bottom, with a grid line on the
// fill's bottom edge from x 2 to the cell's right; the text sits at the column's offset
// in the column's format.
TEST_F(ListCtrl, EachCellIsDrawnInItsColumnsStyle)
{
    // A cell style lists background, text colour, left offset and DrawText format. "both" styles
    // two cells, "firstOnly" styles one, and row 2 has no style.
    const ListRowStyle both{{{kRed, kBlack, 20, plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE},
                             {kGreen, kYellow, 0, plat::DT_RIGHT | plat::DT_VCENTER | plat::DT_SINGLELINE}}};
    const ListRowStyle firstOnly{{{kGreen, kYellow, 0, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE}}};
    list_->InsertRow(0, {"WWW", "WWW"}, &both);
    list_->InsertRow(1, {"WWW", "WWW"}, &firstOnly);
    list_->InsertRow(2, {"WWW", "WWW"}, nullptr);
    const plat::Bitmap shot = Shot();
    test::SaveShot(shot, "list-row-styles.png");
    const int end = CellRect(0, 1).right;
    // The second column spans 100 to 250, so its right edge must lie past 200.
    ASSERT_GT(end, 200);

    // Row 0: the fill, the gaps above and below it, the grid line.
    EXPECT_EQ(Rgb(shot, 50, 1), kBackground);
    EXPECT_EQ(Rgb(shot, 50, 2), RgbOf(kRed));
    EXPECT_EQ(Rgb(shot, 50, kRow - 3), RgbOf(kRed));
    EXPECT_EQ(Rgb(shot, 150, 2), RgbOf(kGreen));
    EXPECT_EQ(Rgb(shot, end - 1, 2), RgbOf(kGreen));
    // At x 1 the grid row is still background, because the grid line starts at x 2; from there it
    // runs across the column boundary at 100 to the cell's end.
    EXPECT_EQ(Rgb(shot, 1, kRow - 2), kBackground);
    for (const int x : {2, 99, 100, end - 1})
        EXPECT_EQ(Rgb(shot, x, kRow - 2), kGrid) << x;
    EXPECT_EQ(Rgb(shot, 50, kRow - 1), kBackground);
    // Left text 20 pixels in; right text against the cell's right edge.
    const plat::Rect left = InkBounds(shot, {0, 2, 100, kRow - 2}, RgbOf(kBlack));
    ASSERT_FALSE(left.IsEmpty());
    EXPECT_GE(left.left, 20);
    EXPECT_LE(left.left, 23);
    // top + bottom ≈ kRow means the text's ink is centred vertically in the row.
    EXPECT_NEAR(left.top + left.bottom, kRow, 3);
    const plat::Rect right = InkBounds(shot, {100, 2, end, kRow - 2}, RgbOf(kYellow));
    ASSERT_FALSE(right.IsEmpty());
    // Right-aligned ink ends within 5 pixels of the cell's right edge.
    EXPECT_GE(right.right, end - 5);

    // Row 1: one entry, so the second cell is not drawn at all.
    EXPECT_EQ(Rgb(shot, 50, kRow + 2), RgbOf(kGreen));
    // The single styled cell still draws its grid line up to the first column's end.
    EXPECT_EQ(Rgb(shot, 99, 2 * kRow - 2), kGrid);
    for (const plat::Point p : {plat::Point{150, kRow + 2}, plat::Point{150, 2 * kRow - 2}})
        EXPECT_EQ(Rgb(shot, p.x, p.y), kBackground) << p.x << "," << p.y;
    EXPECT_TRUE(InkBounds(shot, {100, kRow, 300, 2 * kRow}, RgbOf(kYellow)).IsEmpty());
    const plat::Rect centred = InkBounds(shot, {0, kRow, 100, 2 * kRow}, RgbOf(kYellow));
    // left + right ≈ 100 means the ink is centred in the 100-pixel first column.
    EXPECT_NEAR(centred.left + centred.right, 100, 3);

    // Row 2, without a style: the list's colours in every column.
    EXPECT_EQ(Rgb(shot, 150, 2 * kRow + 2), kBackground);
    EXPECT_EQ(Rgb(shot, end - 1, 3 * kRow - 2), kGrid);
    // kListText is the list's default text colour, and it must appear in both columns.
    EXPECT_FALSE(InkBounds(shot, {0, 2 * kRow, 100, 3 * kRow}, RgbOf(kListText)).IsEmpty());
    EXPECT_FALSE(InkBounds(shot, {100, 2 * kRow, end, 3 * kRow}, RgbOf(kListText)).IsEmpty());
}

TEST_F(ListCtrl, ASelectedRowShowsTheSelectionColoursWhateverItsStyle)
{
    const ListRowStyle both{{{kRed, kBlack, 0}, {kGreen, kYellow, 0}}};
    const ListRowStyle firstOnly{{{kGreen, kYellow, 0}}};
    list_->InsertRow(0, {"WWW", "WWW"}, &both);
    list_->InsertRow(1, {"WWW", "WWW"}, &firstOnly);
    list_->InsertRow(2, {"WWW", "WWW"}, &both);
    const std::uint32_t selectedText = RgbOf(CUIListCtrlEx::SelectedTextColor());

    Select(0);
    plat::Bitmap shot = Shot();
    test::SaveShot(shot, "list-selected.png");
    for (const int x : {50, 150})
        EXPECT_EQ(Rgb(shot, x, 2), kSelected) << x;
    EXPECT_EQ(Rgb(shot, 150, kRow - 2), kGrid);
    EXPECT_FALSE(InkBounds(shot, {0, 0, 100, kRow}, selectedText).IsEmpty());
    EXPECT_FALSE(InkBounds(shot, {100, 0, 250, kRow}, selectedText).IsEmpty());
    // No black ink remains, because the selection's text colour replaces the style's text colour
    // in both cells.
    EXPECT_TRUE(InkBounds(shot, {0, 0, 250, kRow}, RgbOf(kBlack)).IsEmpty());
    // The rows that are not selected keep their styles.
    EXPECT_EQ(Rgb(shot, 50, kRow + 2), RgbOf(kGreen));
    EXPECT_EQ(Rgb(shot, 50, 2 * kRow + 2), RgbOf(kRed));

    // A selected row still stops where its style stops.
    Select(1);
    shot = Shot();
    EXPECT_EQ(Rgb(shot, 50, kRow + 2), kSelected);
    // Row 1's style has one cell, so its second cell stays list background even when the row is
    // selected.
    EXPECT_EQ(Rgb(shot, 150, kRow + 2), kBackground);

    // A new style shows at once.
    const ListRowStyle yellow{{{kYellow, kBlack, 0}, {kYellow, kBlack, 0}}};
    // SetRowStyle repaints at once, and it returns false for row 3 because only three rows exist.
    ASSERT_TRUE(list_->SetRowStyle(2, &yellow));
    EXPECT_EQ(Rgb(Shot(), 150, 2 * kRow + 2), RgbOf(kYellow));
    EXPECT_FALSE(list_->SetRowStyle(3, &yellow));
}

// Rows that scroll into view, by the wheel, the keyboard or a scroll message, are drawn
// in their own styles.
TEST_F(ListCtrl, RowsScrolledIntoViewAreDrawnInTheirStyles)
{
    std::vector<ListRowStyle> styles;
    for (int i = 0; i < 12; ++i) {
        // Each row gets a distinct colour: row i has red 20i and blue 255 − 20i, so row 11 is
        // 220,100,35.
        const plat::COLORREF color = plat::RGB(20 * i, 100, 255 - 20 * i);
        styles.push_back({{{color, kBlack, 0}, {color, kBlack, 0}}});
    }
    for (int i = 0; i < 12; ++i)
        list_->InsertRow(i, {std::to_string(i), "x"}, &styles[static_cast<std::size_t>(i)]);
    const plat::HWND hwnd = list_->GetSafeHwnd();
    const std::vector<std::pair<const char*, std::function<void()>>> scrolls = {
        {"wheel", [&] { plat::test::Wheel(hwnd, {150, 100}, -240); }},
        {"page down", [&] { plat::test::Key(hwnd, plat::VK_NEXT); }},
        {"message", [&] { list_->SendMessage(plat::WM_VSCROLL, plat::SB_PAGEDOWN); }},
    };
    for (const auto& [how, scroll] : scrolls) {
        // Each way of scrolling starts from the top, and Pump lets queued scrolling and painting
        // finish before the check.
        list_->SendMessage(plat::WM_VSCROLL, plat::SB_TOP);
        plat::test::Pump(20);
        ASSERT_EQ(list_->SendMessage(plat::LVM_GETTOPINDEX), 0) << how;
        // The list needs focus for the page-down key to reach it.
        list_->SetFocus();
        scroll();
        plat::test::Pump(20);
        const auto top = static_cast<int>(list_->SendMessage(plat::LVM_GETTOPINDEX));
        ASSERT_GT(top, 0) << how << " did not scroll";
        const plat::Bitmap shot = Shot();
        for (int i = top; i < 12; ++i) {
            // Each visible row is sampled a quarter of the way down, in the second column at x
            // 200. A row whose sample point falls at or below the list's 200-pixel height is not
            // visible, so the loop stops there.
            const int y = RowRect(i).top + kRow / 4;
            if (y >= 200)
                break;
            // The keyboard moves the selection too.
            const bool selected = list_->SendMessage(plat::LVM_GETITEMSTATE, static_cast<plat::WPARAM>(i),
                                                     plat::LVIS_SELECTED) != 0;
            // Page down also moves the selection, so a selected row must show the selection
            // background instead of its style.
            const plat::COLORREF fill =
                selected ? CUIListCtrlEx::kSelectedBackground : styles[static_cast<std::size_t>(i)].cells[1].background;
            EXPECT_EQ(Rgb(shot, 200, y), RgbOf(fill)) << how << " " << i;
        }
    }
}

}  // namespace
