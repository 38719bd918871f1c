/*
 * Builds a headerless report list view whose fixed-height rows arrive as reflected owner-draw
 * messages and are painted by `DrawRow`. Each row's item data holds a `ListRowStyle` pointer, set
 * by `InsertRow` or `SetRowStyle`. `DrawRow` reads that pointer back to choose per-cell colours,
 * offset and format. The list keeps only the pointer, so a style must outlive every row that uses
 * it. Scrolling invalidates the whole client because rows are painted only by this code.
 */
#include "skin/controls/CUIListCtrlEx.h"

#include <algorithm>

#include "plat/ui/DC.h"
#include "plat/ui/SystemMetrics.h"
#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("ListCtrlEx", CUIListCtrlEx)

namespace {

// Long enough for any cell a page writes; longer texts are cut.
constexpr int kMaxCellText = 1024;

}  // namespace

CUIListCtrlEx::CUIListCtrlEx(std::weak_ptr<CIDialogBuilder> owner) : CWindowControl(std::move(owner), kControlListCtrl)
{
    // Unstyled rows draw their text in this normal-state colour.
    SetTextColor(kStateNormal, kListText);
}

plat::COLORREF CUIListCtrlEx::SelectedTextColor() { return plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT); }

bool CUIListCtrlEx::CreateControlWindow()
{
    // `LVS_OWNERDRAWFIXED` is what makes the list send `OCM_MEASUREITEM` and `OCM_DRAWITEM` to
    // `WindowProc`.
    return Create(BaseStyle() | plat::WS_VSCROLL | plat::WS_TABSTOP | plat::LVS_REPORT | plat::LVS_OWNERDRAWFIXED |
                      plat::LVS_NOCOLUMNHEADER | plat::LVS_NOSORTHEADER,
                  sizeRect_, DialogHwnd(), controlId_);
}

bool CUIListCtrlEx::InitWindow()
{
    plat::ListView::SetFont(font_.Get(), false);
    // Colours the area below the last row; rows paint their own cells.
    SendMessage(plat::LVM_SETBKCOLOR, 0, static_cast<plat::LPARAM>(kListBackground));
    PlaceWindow();
    return true;
}

int CUIListCtrlEx::InsertColumn(int index, int width)
{
    plat::LVCOLUMN column;
    column.mask = plat::LVCF_WIDTH | plat::LVCF_FMT;
    column.cx = width;
    return static_cast<int>(
        SendMessage(plat::LVM_INSERTCOLUMN, static_cast<plat::WPARAM>(index), reinterpret_cast<plat::LPARAM>(&column)));
}

int CUIListCtrlEx::InsertRow(int index, const std::vector<std::string>& texts, const ListRowStyle* style)
{
    plat::LVITEM item;
    item.mask = plat::LVIF_TEXT | plat::LVIF_PARAM;
    item.iItem = index;
    // The first text goes in a local copy because `pszText` takes a writable pointer; an empty
    // `texts` inserts a row with empty text.
    std::string first = texts.empty() ? std::string() : texts.front();
    item.pszText = first.data();
    // Stores the style's address as item data; a null style means `DrawRow` uses the list's plain
    // colours.
    item.lParam = reinterpret_cast<plat::LPARAM>(style);
    const int row = static_cast<int>(SendMessage(plat::LVM_INSERTITEM, 0, reinterpret_cast<plat::LPARAM>(&item)));
    // When insertion fails, no cell texts are set.
    if (row < 0)
        return -1;
    // Column 0 was the item's own text, so sub-items start at 1.
    for (std::size_t column = 1; column < texts.size(); ++column) {
        std::string text = texts[column];
        plat::LVITEM cell;
        cell.iSubItem = static_cast<int>(column);
        cell.pszText = text.data();
        SendMessage(plat::LVM_SETITEMTEXT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(&cell));
    }
    return row;
}

bool CUIListCtrlEx::SetRowStyle(int row, const ListRowStyle* style)
{
    plat::LVITEM item;
    item.mask = plat::LVIF_PARAM;
    item.iItem = row;
    item.lParam = reinterpret_cast<plat::LPARAM>(style);
    // `LVM_SETITEM` fails for a row that does not exist, and then nothing is repainted.
    if (!SendMessage(plat::LVM_SETITEM, 0, reinterpret_cast<plat::LPARAM>(&item)))
        return false;
    // The list view cannot tell that new item data changes the look, so the whole list is
    // repainted.
    InvalidateRect(nullptr, true);
    return true;
}

plat::LRESULT CUIListCtrlEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::OCM_MEASUREITEM:
        if (auto* measure = reinterpret_cast<plat::MEASUREITEMSTRUCT*>(lParam);
            measure && measure->CtlType == plat::ODT_LISTVIEW) {
            // Every row gets the same height; the list view asks once for fixed owner-draw rows.
            measure->itemHeight = kRowHeight;
            return 1;
        }
        return 0;
    case plat::OCM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
            item && item->CtlType == plat::ODT_LISTVIEW && item->hDC) {
            DrawRow(*item);
            return 1;
        }
        return 0;
    case plat::WM_VSCROLL:
    case plat::WM_MOUSEWHEEL:
        // Rows move as a whole; the parts that scroll in are drawn afresh.
        InvalidateRect(nullptr, true);
        break;
    default:
        break;
    }
    return CWindowControl::WindowProc(message, wParam, lParam);
}

void CUIListCtrlEx::DrawRow(const plat::DRAWITEMSTRUCT& item)
{
    plat::DC& dc = *item.hDC;
    // Saving and restoring keeps the font, background mode and text colour set here out of the
    // list view's own DC state.
    const int saved = dc.SaveDC();
    dc.SelectFont(font_.Get());
    dc.SetBkMode(plat::TRANSPARENT);
    const bool selected = (item.itemState & plat::ODS_SELECTED) != 0;
    const auto* style = reinterpret_cast<const ListRowStyle*>(item.itemData);
    const ListCellStyle plain{kListBackground, GetTextColor(kStateNormal)};
    const plat::WPARAM row = item.itemID;
    // One buffer serves every column of the row.
    std::string text(kMaxCellText, '\0');
    // The loop ends when a style runs out of cells or when the list has no further column. A
    // 3-cell style in a 5-column list draws 3 cells; a 5-cell style in 3 columns stops after 3.
    for (int column = 0;; ++column) {
        if (style && static_cast<std::size_t>(column) >= style->cells.size())
            break;
        // The list view reads the column from `top` and the part of the cell from `left`.
        plat::Rect cell{plat::LVIR_LABEL, column, 0, 0};
        if (!SendMessage(plat::LVM_GETSUBITEMRECT, row, reinterpret_cast<plat::LPARAM>(&cell)))
            break;
        const ListCellStyle& look = style ? style->cells[static_cast<std::size_t>(column)] : plain;
        plat::LVITEM read;
        read.iSubItem = column;
        read.pszText = text.data();
        read.cchTextMax = kMaxCellText;
        // A negative result counts as no text.
        const auto length = std::max<plat::LRESULT>(
            0, SendMessage(plat::LVM_GETITEMTEXT, row, reinterpret_cast<plat::LPARAM>(&read)));

        // Only the top and bottom shrink, so a 40-pixel row fills a 36-pixel-high cell.
        cell = cell.Deflate(0, kCellInset);
        dc.FillSolidRect(cell, selected ? kSelectedBackground : look.background);
        dc.SetTextColor(selected ? SelectedTextColor() : look.text);
        // The grid line sits on the shrunken cell's bottom and is drawn again for each column.
        dc.DrawLine({item.rcItem.left + kGridLineStart, cell.bottom}, {cell.right, cell.bottom}, kGridLineColor);
        // The offset moves only the text; the fill above already covered the whole cell.
        cell.left += look.offset;
        dc.DrawText(std::string_view(text.data(), static_cast<std::size_t>(length)), cell, look.format);
    }
    dc.RestoreDC(saved);
}
