#include "skin/controls/CSingleEditEx.h"

#include <algorithm>

#include "plat/ui/SystemMetrics.h"

namespace {

// Measured for the height of a line: full-width marks are as high as the font gets.
constexpr char kLineSample[] = "！！！";
constexpr int kSideInset = 3;

}  // namespace

std::uint32_t CSingleEditEx::EditStyle() const
{
    // The multi-line style is what lets the text area be placed; without ES_WANTRETURN the
    // text stays on one line.
    return plat::WS_TABSTOP | plat::ES_MULTILINE | plat::ES_AUTOHSCROLL;
}

plat::Rect CSingleEditEx::TextArea()
{
    const plat::Rect window = GetClientRect();
    plat::ClientDC dc(GetSafeHwnd());
    const int lineHeight = dc->GetTextExtent(kLineSample).cy;
    const int inset = std::max(0, (window.Height() - lineHeight) / 2);
    return {window.left + kSideInset, window.top + inset, window.right - kSideInset, window.bottom - inset};
}

void CSingleEditEx::UpdateFormatRect()
{
    if (!GetSafeHwnd())
        return;
    const plat::Rect area = TextArea();
    SendMessage(plat::EM_SETRECT, 0, reinterpret_cast<plat::LPARAM>(&area));
}

void CSingleEditEx::Redraw()
{
    if (!GetSafeHwnd())
        return;
    InvalidateRect(nullptr, true);
    UpdateWindow();
}

void CSingleEditEx::SetFrameFlag(bool framed)
{
    framed_ = framed;
    Redraw();
}

void CSingleEditEx::SetFrameColor(plat::COLORREF color)
{
    frameColor_ = color;
    Redraw();
}

void CSingleEditEx::SetFillColor(plat::COLORREF color)
{
    fillColor_ = color;
    fillBrush_ = plat::Brush::Solid(color);
    Redraw();
}

void CSingleEditEx::SetTextColor(plat::COLORREF color)
{
    textColor_ = color;
    Redraw();
}

// At WM_NCPAINT the DC reaches only outside the text area, after the control painted.
void CSingleEditEx::PaintFrame()
{
    plat::ClientDC dc(GetSafeHwnd());
    const plat::Rect window = GetClientRect();
    dc->FillSolidRect(window, FillColor());
    if (framed_)
        dc->FrameRect(window, IsWindowEnabled() ? frameColor_ : kDisabledFrameColor);
}

plat::COLORREF CSingleEditEx::FillColor() const { return IsWindowEnabled() ? fillColor_ : kDisabledFillColor; }

plat::LRESULT CSingleEditEx::AnswerColorRequest(plat::DC& dc)
{
    const bool enabled = IsWindowEnabled();
    dc.SetTextColor(enabled ? textColor_ : plat::GetSysColor(plat::COLOR_GRAYTEXT));
    dc.SetBkColor(FillColor());
    return enabled ? fillBrush_.ToResult() : disabledBrush_.ToResult();
}

plat::LRESULT CSingleEditEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_NCPAINT: {
        // Scroll bars first, then the frame over them.
        const plat::LRESULT result = plat::Edit::WindowProc(message, wParam, lParam);
        PaintFrame();
        return result;
    }
    case plat::WM_ERASEBKGND:
        // What neither the text area nor the frame covers (beside a scroll bar) shows the fill.
        if (plat::DC* dc = plat::DC::FromWParam(wParam))
            dc->FillSolidRect(GetClientRect(), FillColor());
        return 1;
    case plat::WM_SIZE:
    case plat::WM_SETFONT: {
        const plat::LRESULT result = plat::Edit::WindowProc(message, wParam, lParam);
        UpdateFormatRect();
        return result;
    }
    case plat::OCM_CTLCOLOREDIT:
    case plat::OCM_CTLCOLORSTATIC:
        if (plat::DC* dc = plat::DC::FromWParam(wParam))
            return AnswerColorRequest(*dc);
        return 0;
    default:
        return plat::Edit::WindowProc(message, wParam, lParam);
    }
}
