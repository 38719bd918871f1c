#include "plat/ui/Static.h"

#include "plat/ui/DC.h"

namespace plat {

bool Static::Create(std::string_view text, std::uint32_t style, const Rect& rect, HWND parent, int id) {
    return Window::Create({std::string(text), style | WS_CHILD, 0, rect, parent, id, 0});
}

LRESULT Static::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        Window::ClassProc(message, wParam, lParam);
        return (GetStyle() & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (GetStyle() & SS_NOTIFY) NotifyParent(STN_CLICKED);
        return 0;
    case WM_SETTEXT:
    case WM_ENABLE: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        InvalidateRect(nullptr, true);
        return r;
    }
    case WM_PAINT: {
        PaintDC dc(GetSafeHwnd());
        const Rect rect = GetClientRect();
        dc->SetTextColor(IsWindowEnabled() ? RGB(0, 0, 0) : RGB(109, 109, 109));
        dc->SetBkColor(RGB(240, 240, 240));
        const LRESULT answer = plat::SendMessage(GetParent(), WM_CTLCOLORSTATIC, dc->ToWParam(),
                                                 static_cast<LPARAM>(GetSafeHwnd()));
        const Brush* brush = Brush::FromResult(answer);
        const Brush face = Brush::Solid(RGB(240, 240, 240));
        dc->FillRect(rect, brush ? *brush : face);
        const std::uint32_t style = GetStyle();
        UINT format = (style & SS_CENTER) ? DT_CENTER : (style & SS_RIGHT) ? DT_RIGHT : DT_LEFT;
        format |= (style & SS_CENTERIMAGE) ? DT_VCENTER | DT_SINGLELINE : DT_WORDBREAK;
        Rect textRect = rect;
        dc->DrawText(GetWindowText(), textRect, format);
        return 0;
    }
    default:
        return Window::ClassProc(message, wParam, lParam);
    }
}

}  // namespace plat
