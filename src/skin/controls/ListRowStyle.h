#pragma once

#include <vector>

#include "plat/ui/DC.h"
#include "plat/ui/Types.h"

// The list's own colours, which a cell style starts from.
constexpr plat::COLORREF kListBackground = plat::RGB(240, 240, 240);
constexpr plat::COLORREF kListText = plat::RGB(3, 44, 66);

// How one cell of a report list row is drawn.
struct ListCellStyle {
    plat::COLORREF background = kListBackground;
    plat::COLORREF text = kListText;
    // Pixels between the cell's left edge and its text.
    int offset = 0;
    // DT_ flags for the cell's text.
    plat::UINT format = plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE;
};

// The look of one row of a CUIListCtrlEx, one entry per column in column order. A row's
// item data points to its style; the page that fills the list owns the styles and keeps
// them while the rows show them. A row whose style has fewer entries than the list has
// columns leaves the remaining cells undrawn.
struct ListRowStyle {
    std::vector<ListCellStyle> cells;
};
