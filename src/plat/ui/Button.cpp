/*
 * Makes one window class act as a push button, check box or radio button, and it draws itself
 * unless BS_OWNERDRAW passes the painting to the parent. ClassProc is the single entry point.
 * Mouse messages move pushed_ and tracking_ under mouse capture. A release inside the client area,
 * a space key-up or BM_CLICK all lead to Clicked, which updates check_ for the auto types, tells
 * accessibility clients of a change and sends BN_CLICKED. Paint reads check_, pushed_, the type
 * bits and the enabled and focus state, so each handler that changes any of them invalidates the
 * window.
 */
#include "plat/ui/Button.h"

#include "plat/ui/Accessibility.h"
#include "plat/ui/DC.h"

namespace plat {

namespace {
constexpr COLORREF kFace = RGB(225, 225, 225);
constexpr COLORREF kFacePushed = RGB(204, 228, 247);
constexpr COLORREF kEdge = RGB(173, 173, 173);
constexpr COLORREF kDefaultEdge = RGB(0, 120, 215);
constexpr COLORREF kDisabledText = RGB(160, 160, 160);

// BS_CENTER is BS_LEFT and BS_RIGHT together, so the mask yields one of the three values or zero.
// Zero falls back by kind: boxes put their text left and push buttons centre it.
UINT TextAlignment(std::uint32_t style, bool box) {
    switch (style & BS_CENTER) {
    case BS_LEFT: return DT_LEFT;
    case BS_RIGHT: return DT_RIGHT;
    case BS_CENTER: return DT_CENTER;
    default: return box ? DT_LEFT : DT_CENTER;
    }
}
}  // namespace

bool Button::Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id) {
    // CS_DBLCLKS makes a quick second press arrive as WM_LBUTTONDBLCLK, which ClassProc handles
    // like a press, so fast clicking still pushes the button each time.
    return Window::Create({std::string(text), style | WS_CHILD, 0, rect, parent, id, CS_DBLCLKS});
}

void Button::Clicked() {
    // The accessibility notice fires only on a real change: clicking an already checked auto radio
    // button leaves check_ as it was and sends none.
    const UINT before = check_;
    // Any state other than checked, an indeterminate one included, becomes checked.
    if (Type() == BS_AUTOCHECKBOX) check_ = check_ == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (Type() == BS_AUTORADIOBUTTON) check_ = BST_CHECKED;
    if (check_ != before) NotifyAccessible(GetSafeHwnd(), AccessibleChange::Checked);
    InvalidateRect(nullptr, true);
    NotifyParent(BN_CLICKED);
}

void Button::Paint() {
    PaintDC dc(GetSafeHwnd());
    const Rect rect = GetClientRect();
    // An owner-drawn button paints nothing itself. The parent draws into the PaintDC that item.hDC
    // points at, and that DC lives only until this function returns.
    if (Type() == BS_OWNERDRAW) {
        DRAWITEMSTRUCT item;
        item.CtlType = ODT_BUTTON;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID());
        item.itemAction = ODA_DRAWENTIRE;
        // ODS_NOFOCUSRECT is set while keyboard cues are hidden, so the parent can skip the focus
        // rectangle.
        item.itemState = (pushed_ ? ODS_SELECTED : 0) | (IsWindowEnabled() ? 0 : ODS_DISABLED) |
                         (GetFocus() == GetSafeHwnd() ? ODS_FOCUS : 0) |
                         (KeyboardCuesShown(GetSafeHwnd()) ? 0 : ODS_NOFOCUSRECT);
        item.hwndItem = GetSafeHwnd();
        item.hDC = &*dc;
        item.rcItem = rect;
        plat::SendMessage(GetParent(), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        return;
    }
    const bool box = !IsPushButton();
    Rect textRect = rect;
    if (box) {
        const int side = 13;
        // The 13-pixel box is centred vertically: with a client height of 21 it starts at top +
        // (21 - 13) / 2 = top + 4.
        const Rect boxRect = Rect::FromSize(rect.left, rect.top + (rect.Height() - side) / 2, side, side);
        dc->FillSolidRect(boxRect, RGB(255, 255, 255));
        dc->FrameRect(boxRect, kEdge);
        // Radio buttons go through this same branch, so they are drawn as the same square box.
        if (check_ == BST_CHECKED) dc->FillSolidRect(boxRect.Deflate(3, 3), RGB(0, 0, 0));
        // The text starts 4 pixels past the box's right edge.
        textRect.left += side + 4;
    } else {
        dc->FillSolidRect(rect, pushed_ ? kFacePushed : kFace);
        // The default button gets two nested frames in kDefaultEdge; other push buttons get one
        // frame in kEdge.
        if (Type() == BS_DEFPUSHBUTTON) {
            dc->FrameRect(rect, kDefaultEdge);
            dc->FrameRect(rect.Deflate(1, 1), kDefaultEdge);
        } else {
            dc->FrameRect(rect, kEdge);
        }
        textRect = rect.Deflate(3, 0);
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(IsWindowEnabled() ? RGB(0, 0, 0) : kDisabledText);
    // DT_SINGLELINE is needed because DC::DrawText honours DT_VCENTER only for single-line text.
    dc->DrawText(GetWindowText(), textRect, TextAlignment(GetStyle(), box) | DT_VCENTER | DT_SINGLELINE);
}

LRESULT Button::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // A press and a double-click press both start tracking. Capture makes the release reach
        // this window even when the pointer has left it.
        tracking_ = pushed_ = true;
        SetCapture();
        InvalidateRect(nullptr, true);
        return 0;
    case WM_MOUSEMOVE:
        if (tracking_) {
            // While the button is held, it looks pushed only while the pointer is inside, and it
            // is repainted only when that changes.
            const bool inside = GetClientRect().Contains({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (inside != pushed_) {
                pushed_ = inside;
                InvalidateRect(nullptr, true);
            }
        }
        return Window::ClassProc(message, wParam, lParam);
    case WM_LBUTTONUP: {
        // A release whose press did not start here is ignored.
        if (!tracking_) return 0;
        const bool inside = GetClientRect().Contains({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // State is cleared before ReleaseCapture, so the WM_CAPTURECHANGED it causes finds
        // tracking_ false and does nothing. Clicked then runs with the button already drawn up.
        tracking_ = pushed_ = false;
        if (GetCapture() == GetSafeHwnd()) ReleaseCapture();
        InvalidateRect(nullptr, true);
        if (inside) Clicked();
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Capture taken away in the middle of a press cancels it without a click.
        if (tracking_) {
            tracking_ = pushed_ = false;
            InvalidateRect(nullptr, true);
        }
        return 0;
    case WM_KEYUP:
        // The space key clicks on release only and shows no pushed state.
        if (wParam == VK_SPACE) Clicked();
        return 0;
    case BM_CLICK:
        Clicked();
        return 0;
    case WM_GETDLGCODE:
        // The base handler runs for its side effects, and its answer is replaced by the dialog
        // code for this button's type.
        Window::ClassProc(message, wParam, lParam);
        if (Type() == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (Type() == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        return DLGC_BUTTON;
    case BM_GETCHECK:
        return check_;
    case BM_SETCHECK: {
        // Told after the change: a screen reader asks for the state when it hears of it.
        const bool changed = check_ != static_cast<UINT>(wParam);
        check_ = static_cast<UINT>(wParam);
        if (changed) NotifyAccessible(GetSafeHwnd(), AccessibleChange::Checked);
        InvalidateRect(nullptr, true);
        return 0;
    }
    case WM_GETACCESSIBLE: {
        // lParam points at the caller's description, which is filled in place.
        auto& d = *reinterpret_cast<AccessibleDescription*>(lParam);
        const bool radio = Type() == BS_RADIOBUTTON || Type() == BS_AUTORADIOBUTTON;
        const bool check = Type() == BS_CHECKBOX || Type() == BS_AUTOCHECKBOX;
        d.role = radio ? AccessibleRole::RadioButton : check ? AccessibleRole::CheckBox : AccessibleRole::PushButton;
        d.checkable = radio || check;
        d.checked = check_ == BST_CHECKED;
        return 0;
    }
    case BM_GETSTATE:
        return check_ | (pushed_ ? BST_PUSHED : 0) | (GetFocus() == GetSafeHwnd() ? BST_FOCUS : 0);
    case BM_SETSTATE:
        // BM_SETSTATE changes only how the button looks and never clicks it.
        pushed_ = wParam != 0;
        InvalidateRect(nullptr, true);
        return 0;
    case BM_SETSTYLE:
        // Only the type bits are replaced. The low word of lParam asks for a redraw.
        ModifyStyle(BS_TYPEMASK, static_cast<std::uint32_t>(wParam) & BS_TYPEMASK);
        if (LOWORD(lParam)) InvalidateRect(nullptr, true);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // The base handler runs first, so the new text, enabled or focus state is in place when
        // the repaint reads it.
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        InvalidateRect(nullptr, true);
        return r;
    }
    case WM_PAINT:
        Paint();
        return 0;
    default:
        return Window::ClassProc(message, wParam, lParam);
    }
}

}  // namespace plat
