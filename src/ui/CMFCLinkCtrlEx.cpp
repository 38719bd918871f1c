/*
 * Draws a button as a link. Create forces owner drawing, so each paint arrives as a reflected draw
 * item that Draw handles. WindowProc tracks whether the pointer is over the button to pick the
 * colour.
 */
#include "ui/CMFCLinkCtrlEx.h"

#include "plat/ui/DC.h"
#include "skin/controls/ParentBackground.h"

CMFCLinkCtrlEx::CMFCLinkCtrlEx() : font_("Microsoft Sans Serif", 14, false, false, true) {}

bool CMFCLinkCtrlEx::Create(std::string_view text, std::uint32_t style, const plat::Rect& rect, plat::HWND parent,
                            int id)
{
    // The button type bits are cleared first, since owner drawing is itself a type and cannot be
    // combined with another.
    if (!plat::Button::Create(text, (style & ~plat::BS_TYPEMASK) | plat::BS_OWNERDRAW, rect, parent, id))
        return false;
    SetFont(font_.Get(), false);
    SetClassCursor(plat::CursorId::Hand);
    return true;
}

plat::LRESULT CMFCLinkCtrlEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::OCM_DRAWITEM:
        if (const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam)) {
            Draw(*item);
            return 1;
        }
        break;
    case plat::WM_MOUSEMOVE:
        if (!hot_) {
            hot_ = true;
            // Asking for the leave message makes WM_MOUSELEAVE arrive later to clear hot_, and the
            // repaint shows the hot colour.
            TrackMouseLeave();
            InvalidateRect(nullptr, true);
        }
        break;
    case plat::WM_MOUSELEAVE:
        hot_ = false;
        InvalidateRect(nullptr, true);
        break;
    default:
        break;
    }
    return plat::Button::WindowProc(message, wParam, lParam);
}

void CMFCLinkCtrlEx::Draw(const plat::DRAWITEMSTRUCT& item)
{
    plat::DC& dc = *item.hDC;
    PaintParentBackground(*this, dc);
    dc.SelectFont(font_.Get());
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(hot_ ? kHotColor : kNormalColor);
    plat::Rect rect = item.rcItem;
    // BS_MULTILINE wraps at words; otherwise the text is drawn on one line, centred vertically.
    const bool multiLine = (GetStyle() & plat::BS_MULTILINE) != 0;
    dc.DrawText(GetWindowText(), rect, multiLine ? plat::DT_WORDBREAK : plat::DT_SINGLELINE | plat::DT_VCENTER);
}
