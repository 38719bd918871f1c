#pragma once

#include "plat/ui/Window.h"

namespace plat {

// The push button / check box / radio button class. A click (press and release inside)
// sends BN_CLICKED; a BS_OWNERDRAW button asks its parent to draw it with WM_DRAWITEM. A
// BS_DEFPUSHBUTTON is the dialog's default button (Enter) and is drawn with a stronger
// frame; BS_LEFT, BS_CENTER and BS_RIGHT place the text (push buttons centre it by default,
// boxes put it left).
class Button : public Window {
public:
    bool Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id);

protected:
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    void Clicked();
    std::uint32_t Type() const { return GetStyle() & BS_TYPEMASK; }
    bool IsPushButton() const { return Type() == BS_PUSHBUTTON || Type() == BS_DEFPUSHBUTTON; }

    UINT check_ = BST_UNCHECKED;
    bool pushed_ = false;   // drawn pressed
    bool tracking_ = false; // the left button went down on us and is still held
};

}  // namespace plat
