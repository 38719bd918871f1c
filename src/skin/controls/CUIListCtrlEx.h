#pragma once

#include <string>
#include <vector>

#include "plat/ui/ListView.h"
#include "skin/controls/CWindowControl.h"
#include "skin/controls/ListRowStyle.h"

namespace plat {
struct DRAWITEMSTRUCT;
}

// The report list (element `ListCtrlEx`): a list view without column headers whose rows the
// control draws itself, each cell in the colours, offset and text format of its row's
// ListRowStyle, with a grid line under every cell; a selected row is drawn in the
// selection colours whatever its style says. The page that holds the list fills it with
// the list view operations (or the helpers below); rows without a style are drawn in the
// list's own colours.
class CUIListCtrlEx : public CWindowControl<plat::ListView> {
public:
    static constexpr plat::COLORREF kGridLineColor = plat::RGB(226, 226, 226);
    static constexpr plat::COLORREF kSelectedBackground = plat::RGB(45, 149, 210);
    static constexpr int kRowHeight = 40;
    // Cells are filled this far in from the row's top and bottom.
    static constexpr int kCellInset = 2;
    // Where the grid line under the cells starts, from the row's left edge.
    static constexpr int kGridLineStart = 2;

    explicit CUIListCtrlEx(std::weak_ptr<CIDialogBuilder> owner);

    bool CreateControlWindow() override;
    bool InitWindow() override;

    // Inserts a column of `width` pixels at `index`; returns its index, or -1.
    int InsertColumn(int index, int width);
    // Inserts a row with one text per column (extra texts are dropped) drawn with `style`
    // (may be null); returns the row's index, or -1.
    int InsertRow(int index, const std::vector<std::string>& texts, const ListRowStyle* style);
    // Gives row `row` another style and repaints; false when there is no such row.
    bool SetRowStyle(int row, const ListRowStyle* style);

    // The text colour of a selected row: the system's highlight text colour.
    static plat::COLORREF SelectedTextColor();

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void DrawRow(const plat::DRAWITEMSTRUCT& item);
};
