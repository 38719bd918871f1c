/*
 * Keeps a control's hover and pressed flags in step with its window's mouse messages, writing both
 * through Set on each handled message. ShowsPressed reads the flags, and ButtonDrawState turns
 * flags passed as bools into one drawing state.
 */
#include "skin/controls/PointerState.h"

#include "plat/ui/Window.h"
#include "skin/controls/CControlUI.h"

namespace {

bool Inside(plat::Window& window, plat::LPARAM lParam)
{
    return window.GetClientRect().Contains({plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)});
}

// Sets both flags; true when either changed.
bool Set(CControlUI& control, bool hover, bool pressed)
{
    // Compared before writing, so the result says whether a repaint is needed.
    const bool changed = hover != control.IsHover() || pressed != control.IsPressed();
    hover ? control.SetHover() : control.ClearHover();
    pressed ? control.SetPressed() : control.ClearPressed();
    return changed;
}

}  // namespace

bool TrackPointer(CControlUI& control, plat::Window& window, plat::UINT message, plat::WPARAM wParam,
                  plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_MOUSEMOVE: {
        const bool inside = Inside(window, lParam);
        // Leave tracking is asked for only on the move that enters.
        if (inside && !control.IsHover())
            window.TrackMouseLeave();
        // A release we never saw (it happened over another window) ends the hold.
        const bool held = control.IsPressed() && (wParam & plat::MK_LBUTTON) != 0;
        return Set(control, inside, held);
    }
    case plat::WM_MOUSELEAVE:
        // The hold survives leaving, so a pointer that returns with the button down shows pressed
        // again.
        return Set(control, false, control.IsPressed());
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
        return Set(control, true, true);
    case plat::WM_LBUTTONUP:
        // Hover follows the release point: a release outside clears both flags.
        return Set(control, Inside(window, lParam), false);
    case plat::WM_CAPTURECHANGED:
        // Another window took the mouse: the press is over without a click.
        return Set(control, control.IsHover(), false);
    default:
        return false;
    }
}

bool ShowsPressed(const CControlUI& control) { return control.IsPressed() && control.IsHover(); }

int ButtonDrawState(bool enabled, bool pressed, bool mouseOver, bool focused)
{
    if (!enabled)
        return kStateDisabled;
    if (pressed)
        return kStatePressed;
    if (!mouseOver)
        return kStateNormal;
    // Focus shows only under the pointer.
    return focused ? kStateFocused : kStateHover;
}
