#pragma once

#include <memory>

#include "plat/ui/Edit.h"
#include "plat/ui/Window.h"

namespace plat {

// The combo box class over QComboBox: CBS_DROPDOWN is editable, CBS_DROPDOWNLIST a list
// only. Items are UTF-8 strings with a data value. With CBS_OWNERDRAWFIXED the parent
// draws every item (WM_DRAWITEM, ODT_COMBOBOX; ODS_COMBOBOXEDIT for the closed face).
// (WM_MEASUREITEM asks for the heights: item -1 for the closed face's field, 0 for the
// list's items.) A choice from the list sends CBN_SELCHANGE then CBN_SELENDOK; typing
// CBN_EDITCHANGE.
//
// As in Windows, the height given at creation or with SetWindowPos is the face and the
// open list together: the window keeps the face's height (the selection field, set with
// CB_SETITEMHEIGHT and wParam -1, plus 6 pixels of frame) and the rest is the list's
// (CB_GETDROPPEDCONTROLRECT). An editable combo box's edit part is a window of its own
// (an Edit, id kEditPartId, EditPart()), which can be subclassed and moved; its colour
// requests (WM_CTLCOLOREDIT) are passed on to the combo box's parent.
class ComboBox : public Window {
public:
    static constexpr int kEditPartId = 1001;

    bool Create(std::uint32_t style, const Rect& rect, HWND parent, int id);

    // Draws one item through the parent (used by the list's item painter).
    void DrawItem(class DC& dc, int index, const Rect& rect, UINT state);
    int ItemHeight() const { return itemHeight_; }
    // The edit part's window; 0 for a drop-down list.
    HWND EditPart() const;

protected:
    void CreateWidget() override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void CreateEditPart();
    int FaceHeight() const;
    void FitFace();
    void SizeList();

    int itemHeight_ = 0;      // the list's items
    int fieldHeight_ = 0;     // the selection field; 0 until set: from the font
    int droppedHeight_ = 0;   // face and list, as the creator gave it
    std::unique_ptr<Edit> editPart_;
};

}  // namespace plat
