#pragma once

#include "plat/ui/Window.h"

namespace plat {

// The combo box class over QComboBox: CBS_DROPDOWN is editable, CBS_DROPDOWNLIST a list
// only. Items are UTF-8 strings with a data value. With CBS_OWNERDRAWFIXED the parent
// draws every item (WM_DRAWITEM, ODT_COMBOBOX; ODS_COMBOBOXEDIT for the closed face).
// A choice from the list sends CBN_SELCHANGE then CBN_SELENDOK; typing CBN_EDITCHANGE.
class ComboBox : public Window {
public:
    bool Create(std::uint32_t style, const Rect& rect, HWND parent, int id);

    // Draws one item through the parent (used by the list's item painter).
    void DrawItem(class DC& dc, int index, const Rect& rect, UINT state);
    int ItemHeight() const { return itemHeight_; }

protected:
    void CreateWidget() override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int itemHeight_ = 0;
};

}  // namespace plat
