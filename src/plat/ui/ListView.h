#pragma once

#include "plat/ui/Window.h"

namespace plat {

// The list view class in report mode over QTreeWidget: columns, rows of UTF-8 cells, a
// data value per row, selection. With LVS_OWNERDRAWFIXED the parent draws whole rows
// (WM_DRAWITEM, ODT_LISTVIEW) at the height it answers to WM_MEASUREITEM; cell rectangles
// come from LVM_GETSUBITEMRECT. Clicks send NM_CLICK, selection changes LVN_ITEMCHANGED.
// Whenever the list scrolls (scroll bar, wheel, keyboard) it sends itself WM_VSCROLL
// (SB_LINEUP/DOWN, SB_PAGEUP/DOWN, SB_THUMBTRACK, SB_TOP/BOTTOM, or SB_THUMBPOSITION for a
// jump; the top row in the high word; SB_ENDSCROLL when a drag ends), so that a subclass can
// repaint on it; a WM_VSCROLL sent by the program scrolls it.
class ListView : public Window {
public:
    bool Create(std::uint32_t style, const Rect& rect, HWND parent, int id);

    void DrawRow(class DC& dc, int row, const Rect& rect, bool selected);
    int RowHeight() const { return rowHeight_; }

protected:
    void CreateWidget() override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Notify(UINT code, int item, UINT newState = 0);
    // The scroll bar moved to `value`: tells the list's procedure.
    void ReportScroll(int value);
    void SendScroll(UINT code, int position);
    void ScrollByMessage(UINT code, int position);

    int rowHeight_ = 0;
    int pendingAction_ = 0;       // QAbstractSlider's action about to move the bar, 0 for none
    int lastScroll_ = 0;
    bool scrollingByMessage_ = false;
    bool reportingScroll_ = false;
};

}  // namespace plat
