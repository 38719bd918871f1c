#pragma once

#include "plat/ui/Window.h"

namespace plat {

class Bitmap;

// The static text class. It asks its parent for colours (WM_CTLCOLORSTATIC: the parent
// sets the DC's text colour and background mode and answers a Brush, or 0 for the dialog
// face); with SS_NOTIFY a press sends STN_CLICKED, without it the mouse passes through.
// An SS_ICON static shows the icon given with STM_SETICON and takes the icon's size (with
// SS_CENTERIMAGE it keeps its own size and centres the icon).
class Static : public Window {
public:
    bool Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id);

protected:
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Paint();
    bool IsIcon() const { return (GetStyle() & SS_TYPEMASK) == SS_ICON; }

    const Bitmap* icon_ = nullptr;
};

}  // namespace plat
