/*
 * Paints a static control and answers its messages. Paint fills the client area with the brush the
 * parent answers to WM_CTLCOLORSTATIC, then draws either the icon stored by STM_SETICON or the
 * window text. ClassProc passes each message to the base window first and then replaces the answer
 * for hit testing, dialog codes and accessibility, or repaints when the text, enabled state or
 * icon changes.
 */
#include "plat/ui/Static.h"

#include "plat/ui/Accessibility.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "plat/ui/SystemMetrics.h"

namespace plat {

bool Static::Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id) {
    // WS_CHILD is always added, so callers need only give the SS_ bits.
    return Window::Create({std::string(text), style | WS_CHILD, 0, rect, parent, id, 0});
}

void Static::Paint() {
    PaintDC dc(GetSafeHwnd());
    const Rect rect = GetClientRect();
    // The defaults are set before the parent is asked, so a parent that answers WM_CTLCOLORSTATIC
    // can override them on the same DC.
    dc->SetTextColor(GetSysColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    dc->SetBkColor(GetSysColor(COLOR_3DFACE));
    const LRESULT answer = plat::SendMessage(GetParent(), WM_CTLCOLORSTATIC, dc->ToWParam(),
                                             static_cast<LPARAM>(GetSafeHwnd()));
    const Brush* brush = Brush::FromResult(answer);
    // When no brush comes back, the 3-D face brush fills the area.
    dc->FillRect(rect, brush ? *brush : GetSysColorBrush(COLOR_3DFACE));
    const std::uint32_t style = GetStyle();
    if (IsIcon()) {
        if (!icon_ || icon_->IsNull()) return;
        const Rect source{0, 0, icon_->Width(), icon_->Height()};
        // SS_CENTERIMAGE offsets the icon by half the spare space: a 40 by 30 client and a 16 by
        // 16 icon put it at (12, 7). Otherwise it sits at the top left.
        const Rect target = (style & SS_CENTERIMAGE) ? source.Offset((rect.Width() - source.Width()) / 2,
                                                                     (rect.Height() - source.Height()) / 2)
                                                     : source;
        dc->DrawBitmap(target, *icon_, source, {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
        return;
    }
    UINT format = (style & SS_CENTER) ? DT_CENTER : (style & SS_RIGHT) ? DT_RIGHT : DT_LEFT;
    // On a text static, SS_CENTERIMAGE centres a single line vertically; without it the text wraps
    // at word breaks.
    format |= (style & SS_CENTERIMAGE) ? DT_VCENTER | DT_SINGLELINE : DT_WORDBREAK;
    Rect textRect = rect;
    dc->DrawText(GetWindowText(), textRect, format);
}

LRESULT Static::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETACCESSIBLE:
        Window::ClassProc(message, wParam, lParam);
        reinterpret_cast<AccessibleDescription*>(lParam)->role = AccessibleRole::StaticText;
        return 0;
    case WM_NCHITTEST:
        Window::ClassProc(message, wParam, lParam);
        // Answering HTTRANSPARENT when SS_NOTIFY is absent is what lets the mouse pass through.
        return (GetStyle() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetStyle() & SS_NOTIFY) NotifyParent(STN_CLICKED);
        return 0;
    case WM_GETDLGCODE:
        Window::ClassProc(message, wParam, lParam);
        return DLGC_STATIC;
    case STM_SETICON: {
        Window::ClassProc(message, wParam, lParam);
        // The previous pointer goes back to the caller; the static only keeps the pointer and
        // frees nothing.
        const Bitmap* previous = std::exchange(icon_, reinterpret_cast<const Bitmap*>(wParam));
        // Only an SS_ICON static without SS_CENTERIMAGE resizes to the icon, and a null icon
        // leaves the size unchanged.
        if (IsIcon() && icon_ && !icon_->IsNull() && !(GetStyle() & SS_CENTERIMAGE)) {
            SetWindowPos(0, 0, 0, icon_->Width(), icon_->Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        InvalidateRect(nullptr, true);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
        Window::ClassProc(message, wParam, lParam);
        return reinterpret_cast<LRESULT>(icon_);
    case WM_SETTEXT:
    case WM_ENABLE: {
        // Paint reads the text and the enabled state, which picks the grey text colour, so either
        // change repaints the whole client area.
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        InvalidateRect(nullptr, true);
        return r;
    }
    case WM_PAINT:
        Window::ClassProc(message, wParam, lParam);
        Paint();
        return 0;
    default:
        return Window::ClassProc(message, wParam, lParam);
    }
}

}  // namespace plat
