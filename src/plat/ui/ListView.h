#pragma once

#include "plat/ui/Window.h"

namespace plat {

// The list view class in report mode over QTreeWidget: columns, rows of UTF-8 cells, a
// data value per row, selection. With LVS_OWNERDRAWFIXED the parent draws whole rows
// (WM_DRAWITEM, ODT_LISTVIEW) at the height it answers to WM_MEASUREITEM; cell rectangles
// come from LVM_GETSUBITEMRECT. Clicks send NM_CLICK, selection changes LVN_ITEMCHANGED.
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
    int rowHeight_ = 0;
};

}  // namespace plat
