// WM_ACTIVATEAPP, WM_NCACTIVATE and WM_ACTIVATE, in Windows' order, from Qt's active window.

#include <QApplication>

#include "plat/ui/WindowImpl.h"
#include "plat/ui/WindowTable.h"

namespace plat::detail {

namespace {

struct ActivationState {
    HWND active = 0;         // our top-level window that is active
    bool appActive = false;  // some window of the process is active (ours or a Qt one)
};

ActivationState& State() {
    static ActivationState state;
    return state;
}

HWND ActiveTopLevel() {
    const auto* link = dynamic_cast<const BridgeLink*>(QApplication::activeWindow());
    return link && link->impl_ ? link->impl_->owner.GetSafeHwnd() : 0;
}

WPARAM ActivateParam(UINT state, HWND hwnd) {
    const Window* w = Window::FromHandle(hwnd);
    return MAKEWPARAM(state, w && w->IsIconic() ? 1 : 0);
}

}  // namespace

// Qt tells the window that gains activation before the one that loses it; the change is
// taken from Qt's active window so that the old window hears of it first, as in Windows.
void NoteActivationChange() {
    ActivationState& state = State();
    const HWND now = ActiveTopLevel();
    const bool appActive = QApplication::activeWindow() != nullptr;
    if (now == state.active && appActive == state.appActive) return;
    const HWND before = std::exchange(state.active, now);
    const bool appWasActive = std::exchange(state.appActive, appActive);
    if (before && before != now && Window::IsWindow(before)) {
        SendMessage(before, WM_NCACTIVATE, 0, 0);
        SendMessage(before, WM_ACTIVATE, ActivateParam(WA_INACTIVE, before), static_cast<LPARAM>(now));
    }
    if (appActive != appWasActive) {
        for (const HWND top : TopLevelWindows()) SendMessage(top, WM_ACTIVATEAPP, appActive ? 1 : 0, 0);
    }
    if (now && now != before && Window::IsWindow(now)) {
        SendMessage(now, WM_NCACTIVATE, 1, 0);
        SendMessage(now, WM_ACTIVATE, ActivateParam(WA_ACTIVE, now), static_cast<LPARAM>(before));
    }
}

}  // namespace plat::detail
