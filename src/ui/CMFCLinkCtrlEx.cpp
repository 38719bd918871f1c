#include "ui/CMFCLinkCtrlEx.h"

#include "plat/ui/DC.h"
#include "plat/ui/Shell.h"
#include "skin/controls/ParentBackground.h"

CMFCLinkCtrlEx::CMFCLinkCtrlEx() : font_("Microsoft Sans Serif", 14, false, false, true) {}

bool CMFCLinkCtrlEx::Create(std::string_view text, std::uint32_t style, const plat::Rect& rect, plat::HWND parent,
                            int id)
{
    if (!plat::Button::Create(text, (style & ~plat::BS_TYPEMASK) | plat::BS_OWNERDRAW, rect, parent, id))
        return false;
    SetFont(font_.Get(), false);
    SetClassCursor(plat::CursorId::Hand);
    return true;
}

void CMFCLinkCtrlEx::SizeToContent()
{
    const std::string text = GetWindowText();
    plat::ClientDC dc(GetSafeHwnd());
    dc->SelectFont(font_.Get());
    const plat::Size extent = dc->GetTextExtent(text);
    const plat::Rect old = GetRectInParent();
    const int width = extent.cx + 4;
    const int height = extent.cy + 2;
    int left = old.left;
    int top = old.top;
    const std::uint32_t style = GetStyle();
    if (style & plat::BS_VCENTER)
        top = old.top + (old.Height() - height) / 2;
    if ((style & plat::BS_CENTER) == plat::BS_CENTER)
        left = old.left + (old.Width() - width) / 2;
    else if (style & plat::BS_RIGHT)
        left = old.right - width;
    MoveWindow(plat::Rect::FromSize(left, top, width, height), true);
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
            TrackMouseLeave();
            InvalidateRect(nullptr, true);
        }
        break;
    case plat::WM_MOUSELEAVE:
        hot_ = false;
        InvalidateRect(nullptr, true);
        break;
    case plat::OCM_COMMAND:
        if (plat::HIWORD(wParam) == plat::BN_CLICKED && !url_.empty()) {
            visited_ = plat::ShellOpen(url_) || visited_;
            InvalidateRect(nullptr, true);
        }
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
    dc.SetTextColor(hot_ ? kHotColor : visited_ ? kVisitedColor : kNormalColor);
    plat::Rect rect = item.rcItem;
    const bool multiLine = (GetStyle() & plat::BS_MULTILINE) != 0;
    dc.DrawText(GetWindowText(), rect, multiLine ? plat::DT_WORDBREAK : plat::DT_SINGLELINE | plat::DT_VCENTER);
}
