#include "plat/ui/DialogNavigation.h"

#include <functional>
#include <vector>

#include "plat/ui/Accessibility.h"
#include "plat/ui/Dialog.h"
#include "plat/ui/WindowTable.h"

namespace plat {

namespace {

// Child dialogs and WS_EX_CONTROLPARENT windows lend their controls to the dialog around them.
bool IsControlParent(Window& w) { return dynamic_cast<Dialog*>(&w) || (w.GetExStyle() & WS_EX_CONTROLPARENT); }

// Every child window of the dialog in creation order, depth first through control parents.
void ForEachControl(HWND parent, const std::function<void(Window&)>& visit, bool onlyUsable) {
    for (const HWND child : detail::ChildrenOf(parent)) {
        Window* w = Window::FromHandle(child);
        if (!w || !(w->GetStyle() & WS_CHILD)) continue;
        if (onlyUsable && (!(w->GetStyle() & WS_VISIBLE) || !w->IsWindowEnabled())) continue;
        if (IsControlParent(*w)) ForEachControl(child, visit, onlyUsable);
        else visit(*w);
    }
}

HWND FindControl(HWND dialog, int id) {
    HWND found = 0;
    ForEachControl(dialog, [&](Window& w) {
        if (!found && w.GetDlgCtrlID() == id) found = w.GetSafeHwnd();
    }, false);
    return found;
}

// The outermost dialog around `hwnd` inside its top-level window.
HWND NavigationRoot(HWND hwnd) {
    HWND root = 0;
    for (Window* w = Window::FromHandle(hwnd); w; w = Window::FromHandle(w->GetParent())) {
        if (dynamic_cast<Dialog*>(w)) root = w->GetSafeHwnd();
        if (!(w->GetStyle() & WS_CHILD)) break;
    }
    return root;
}

// Sends the command a click on `button` would send (to its parent), or, without such a
// button, the command alone to the dialog.
void SendButtonCommand(HWND dialog, int id, HWND button) {
    Window* w = Window::FromHandle(button);
    if (w && !w->IsWindowEnabled()) return;
    SendMessage(w ? w->GetParent() : dialog, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED),
                static_cast<LPARAM>(button));
}

void PressButton(HWND dialog, int id) { SendButtonCommand(dialog, id, FindControl(dialog, id)); }

}  // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, bool previous) {
    std::vector<HWND> stops;
    ForEachControl(dialog, [&](Window& w) {
        if (w.GetStyle() & WS_TABSTOP) stops.push_back(w.GetSafeHwnd());
    }, true);
    if (stops.empty()) return 0;
    const auto n = static_cast<std::ptrdiff_t>(stops.size());
    std::ptrdiff_t at = -1;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        // The focus may be in a part of a control (a combo box's edit).
        if (stops[i] == control || IsChild(stops[i], control)) at = i;
    }
    if (at < 0) return previous ? stops.back() : stops.front();
    return stops[static_cast<std::size_t>((at + (previous ? n - 1 : 1)) % n)];
}

namespace detail {

LRESULT DefaultPushButtonId(HWND dialog) {
    HWND found = 0;
    ForEachControl(dialog, [&](Window& w) {
        if (!found && (w.SendMessage(WM_GETDLGCODE) & DLGC_DEFPUSHBUTTON)) found = w.GetSafeHwnd();
    }, false);
    if (!found) return 0;
    const auto id = static_cast<unsigned>(Window::FromHandle(found)->GetDlgCtrlID());
    return static_cast<LRESULT>(MAKEWPARAM(id, DC_HASDEFID));
}

bool HandleDialogKey(HWND focus, UINT vk, bool shift) {
    if (vk != VK_TAB && vk != VK_RETURN && vk != VK_ESCAPE) return false;
    const HWND dialog = NavigationRoot(focus);
    if (!dialog) return false;
    MSG msg{focus, WM_KEYDOWN, vk, 1};
    const LRESULT code = SendMessage(focus, WM_GETDLGCODE, vk, reinterpret_cast<LPARAM>(&msg));
    if (code & DLGC_WANTMESSAGE) return false;
    switch (vk) {
    case VK_TAB: {
        if (code & DLGC_WANTTAB) return false;
        const HWND next = GetNextDlgTabItem(dialog, focus, shift);
        if (!next) return true;
        ShowKeyboardCues(dialog);
        Window::FromHandle(next)->SetFocus();
        if (SendMessage(next, WM_GETDLGCODE) & DLGC_HASSETSEL) SendMessage(next, EM_SETSEL, 0, -1);
        return true;
    }
    case VK_RETURN: {
        // A focused push button is the one Enter presses; otherwise the default one.
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            SendButtonCommand(dialog, Window::FromHandle(focus)->GetDlgCtrlID(), focus);
            return true;
        }
        const auto def = static_cast<WPARAM>(SendMessage(dialog, DM_GETDEFID));
        PressButton(dialog, HIWORD(def) == DC_HASDEFID ? static_cast<int>(LOWORD(def)) : IDOK);
        return true;
    }
    default:
        PressButton(dialog, IDCANCEL);
        return true;
    }
}

}  // namespace detail

}  // namespace plat
