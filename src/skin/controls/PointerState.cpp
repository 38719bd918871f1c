#include "skin/controls/PointerState.h"

#include "plat/ui/Window.h"
#include "skin/controls/CControlUI.h"

bool TrackPointer(CControlUI& control, plat::Window& window, plat::UINT message)
{
    switch (message) {
    case plat::WM_MOUSEMOVE:
        if (control.IsHover())
            return false;
        control.SetHover();
        window.TrackMouseLeave();
        return true;
    case plat::WM_MOUSELEAVE:
        if (!control.IsHover() && !control.IsPressed())
            return false;
        control.ClearHover();
        control.ClearPressed();
        return true;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
        if (control.IsPressed())
            return false;
        control.SetPressed();
        return true;
    case plat::WM_LBUTTONUP:
        if (!control.IsPressed())
            return false;
        control.ClearPressed();
        return true;
    default:
        return false;
    }
}

int ButtonDrawState(bool enabled, bool pressed, bool mouseOver, bool focused)
{
    if (!enabled)
        return kStateDisabled;
    if (pressed)
        return kStatePressed;
    if (!mouseOver)
        return kStateNormal;
    return focused ? kStateFocused : kStateHover;
}
