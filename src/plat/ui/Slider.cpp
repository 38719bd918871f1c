/*
 * Draws and runs a horizontal trackbar child window in the manner of the Windows trackbar control.
 * ClassProc is the single entry point: it paints, turns mouse and key input into position changes
 * and tells the parent through WM_HSCROLL, and answers the TBM_ messages that read or set range,
 * position, page and line sizes. The channel and thumb rectangles are derived afresh from the
 * client area, range and position each time they are needed. Painting follows the custom-draw
 * protocol, letting the parent skip or add to each part through WM_NOTIFY replies.
 */
#include "plat/ui/Slider.h"

#include <algorithm>
#include <utility>

#include "plat/ui/Accessibility.h"
#include "plat/ui/DC.h"

namespace plat {

namespace {
constexpr int kThumbWidth = 11;
constexpr int kThumbHeight = 21;
constexpr int kMargin = 8;  // room for half the thumb at either end
constexpr COLORREF kFace = RGB(240, 240, 240);
constexpr COLORREF kChannel = RGB(214, 214, 214);
constexpr COLORREF kEdge = RGB(128, 128, 128);
constexpr COLORREF kThumb = RGB(0, 120, 215);
}  // namespace

bool Slider::Create(std::uint32_t style, const Rect& rect, HWND parent, int id) {
    return Window::Create({"", style | WS_CHILD, 0, rect, parent, id, 0});
}

Rect Slider::ChannelRect() const {
    const Rect c = GetClientRect();
    // The channel sits a third of the way down the client area, or two thirds with TBS_TOP,
    // leaving room for ticks on the other side.
    const int centre = (GetStyle() & TBS_TOP) ? c.Height() * 2 / 3 : c.Height() / 3;
    return {c.left + kMargin, centre - 2, c.right - kMargin, centre + 2};
}

Rect Slider::ThumbRect() const {
    const Rect channel = ChannelRect();
    // An empty or inverted range uses a span of 1 so the division below cannot be by zero.
    const int span = std::max(1, max_ - min_);
    // With a 100-pixel channel, range 0 to 10 and position 5, the thumb centre lands 50 pixels
    // from the channel's left.
    const int x = channel.left + (channel.Width() * (pos_ - min_)) / span;
    const int top = (channel.top + channel.bottom) / 2 - kThumbHeight / 2;
    return Rect::FromSize(x - kThumbWidth / 2, top, kThumbWidth, kThumbHeight);
}

int Slider::PositionAt(int x) const {
    const Rect channel = ChannelRect();
    if (channel.Width() <= 0) return min_;
    const int offset = std::clamp(x - channel.left, 0, channel.Width());
    // Rounds to the nearest value: a 100-pixel channel, range 0 to 10 and offset 54 give (540 +
    // 50) / 100 = 5.
    return min_ + (offset * (max_ - min_) + channel.Width() / 2) / channel.Width();
}

void Slider::SetPos(int pos, bool redraw) {
    // Using max(min_, max_) as the top keeps clamp's bounds in order when max_ is below min_; the
    // position then sits at min_.
    pos = std::clamp(pos, min_, std::max(min_, max_));
    // An unchanged position causes no repaint.
    if (pos == pos_) return;
    pos_ = pos;
    if (redraw) InvalidateRect(nullptr, true);
}

void Slider::Scroll(UINT code, int pos) {
    // The scroll code goes in the low word and the position in the high word; lParam carries this
    // slider's handle so the parent can tell its controls apart.
    plat::SendMessage(GetParent(), WM_HSCROLL, MAKEWPARAM(code, static_cast<unsigned>(pos)),
                      static_cast<LPARAM>(GetSafeHwnd()));
}

// The parent's reply to this NM_CUSTOMDRAW notification is what Paint reads its CDRF_ flags from.
LRESULT Slider::CustomDraw(DC& dc, std::uint32_t stage, std::uintptr_t part, const Rect& rect) {
    NMCUSTOMDRAW nm;
    nm.hdr = {GetSafeHwnd(), static_cast<std::uintptr_t>(GetDlgCtrlID()), NM_CUSTOMDRAW};
    nm.dwDrawStage = stage;
    nm.hdc = &dc;
    nm.rc = rect;
    nm.dwItemSpec = part;
    return plat::SendMessage(GetParent(), WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

void Slider::DrawPart(DC& dc, std::uintptr_t part) {
    const Rect channel = ChannelRect();
    switch (part) {
    case TBCD_TICS:
        // One tick per integer value from min_ to max_, above the thumb with TBS_TOP and below it
        // otherwise.
        if ((GetStyle() & TBS_AUTOTICKS) && max_ > min_ && !(GetStyle() & TBS_NOTICKS)) {
            const int y = (GetStyle() & TBS_TOP) ? ThumbRect().top - 6 : ThumbRect().bottom + 2;
            for (int v = min_; v <= max_; ++v) {
                const int x = channel.left + channel.Width() * (v - min_) / (max_ - min_);
                dc.DrawLine({x, y}, {x, y + 4}, kEdge);
            }
        }
        break;
    case TBCD_CHANNEL:
        dc.FillSolidRect(channel, kChannel);
        dc.FrameRect(channel, kEdge);
        break;
    case TBCD_THUMB:
        dc.FillSolidRect(ThumbRect(), IsWindowEnabled() ? kThumb : kEdge);
        break;
    default:
        break;
    }
}

void Slider::Paint() {
    PaintDC dc(GetSafeHwnd());
    const Rect client = GetClientRect();
    // The pre-paint reply decides the rest: CDRF_SKIPDEFAULT leaves all drawing to the parent, and
    // the other flags ask for per-part and post-paint notifications.
    const LRESULT pre = CustomDraw(*dc, CDDS_PREPAINT, 0, client);
    if (pre & CDRF_SKIPDEFAULT) return;
    dc->FillSolidRect(client, kFace);
    const std::pair<std::uintptr_t, Rect> parts[] = {
        {TBCD_TICS, client}, {TBCD_CHANNEL, ChannelRect()}, {TBCD_THUMB, ThumbRect()}};
    for (const auto& [part, rect] : parts) {
        // Parts are asked about only when the parent asked for item notifications; a part it
        // claims is not drawn here.
        if ((pre & CDRF_NOTIFYITEMDRAW) && (CustomDraw(*dc, CDDS_ITEMPREPAINT, part, rect) & CDRF_SKIPDEFAULT)) continue;
        DrawPart(*dc, part);
    }
    if (pre & CDRF_NOTIFYPOSTPAINT) CustomDraw(*dc, CDDS_POSTPAINT, 0, client);
}

LRESULT Slider::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETACCESSIBLE:
        // The base class fills in the description first; only the role is then overridden.
        Window::ClassProc(message, wParam, lParam);
        reinterpret_cast<AccessibleDescription*>(lParam)->role = AccessibleRole::Slider;
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus();
        const Point p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // A press on the thumb starts a drag and captures the mouse so moves and the release
        // arrive even outside the window.
        if (ThumbRect().Contains(p)) {
            dragging_ = true;
            SetCapture();
            return 0;
        }
        // A press elsewhere moves one page towards the press point: to the left of the thumb pages
        // up, anywhere else pages down, followed by TB_ENDTRACK.
        const bool up = p.x < ThumbRect().left;
        SetPos(pos_ + (up ? -page_ : page_), true);
        Scroll(up ? TB_PAGEUP : TB_PAGEDOWN, 0);
        Scroll(TB_ENDTRACK, 0);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (dragging_) {
            // Every move while dragging sets the position from the pointer's x and reports it with
            // TB_THUMBTRACK.
            SetPos(PositionAt(GET_X_LPARAM(lParam)), true);
            Scroll(TB_THUMBTRACK, pos_);
        }
        return Window::ClassProc(message, wParam, lParam);
    case WM_LBUTTONUP:
        if (dragging_) {
            dragging_ = false;
            ReleaseCapture();
            // The release reports the final position, then TB_ENDTRACK, matching the order of the
            // Windows control.
            Scroll(TB_THUMBPOSITION, pos_);
            Scroll(TB_ENDTRACK, 0);
        }
        return 0;
    case WM_KEYDOWN: {
        UINT code;
        int target;
        switch (wParam) {
        // Left and Up both decrease the position, Right and Down increase it; each key sends its
        // code and then TB_ENDTRACK, and SetPos clamps the target to the range.
        case VK_LEFT: case VK_UP: code = TB_LINEUP; target = pos_ - line_; break;
        case VK_RIGHT: case VK_DOWN: code = TB_LINEDOWN; target = pos_ + line_; break;
        case VK_PRIOR: code = TB_PAGEUP; target = pos_ - page_; break;
        case VK_NEXT: code = TB_PAGEDOWN; target = pos_ + page_; break;
        case VK_HOME: code = TB_TOP; target = min_; break;
        case VK_END: code = TB_BOTTOM; target = max_; break;
        default: return Window::ClassProc(message, wParam, lParam);
        }
        SetPos(target, true);
        Scroll(code, 0);
        Scroll(TB_ENDTRACK, 0);
        return 0;
    }
    case WM_GETDLGCODE:
        Window::ClassProc(message, wParam, lParam);
        // The dialog manager passes the arrow keys to the slider instead of moving focus.
        return DLGC_WANTARROWS;
    case TBM_GETPOS: return pos_;
    case TBM_GETRANGEMIN: return min_;
    case TBM_GETRANGEMAX: return max_;
    case TBM_SETPOS:
        SetPos(static_cast<int>(lParam), wParam != 0);
        return 0;
    case TBM_SETRANGE:
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        if (message == TBM_SETRANGE) {
            // TBM_SETRANGE packs min in the low word and max in the high word as signed 16-bit
            // values, so that form only reaches -32768 to 32767.
            min_ = static_cast<std::int16_t>(LOWORD(static_cast<WPARAM>(lParam)));
            max_ = static_cast<std::int16_t>(HIWORD(static_cast<WPARAM>(lParam)));
        } else {
            (message == TBM_SETRANGEMIN ? min_ : max_) = static_cast<int>(lParam);
        }
        // A new range may leave the position outside it; it is clamped without a repaint unless
        // wParam asks for one.
        pos_ = std::clamp(pos_, min_, std::max(min_, max_));
        if (wParam) InvalidateRect(nullptr, true);
        return 0;
    // Returns the previous page size, as the Windows message does.
    case TBM_SETPAGESIZE: return std::exchange(page_, static_cast<int>(lParam));
    case TBM_GETPAGESIZE: return page_;
    case TBM_SETLINESIZE: return std::exchange(line_, static_cast<int>(lParam));
    case TBM_GETLINESIZE: return line_;
    case TBM_GETTHUMBRECT:
        // A null lParam is ignored rather than written through.
        if (lParam) *reinterpret_cast<Rect*>(lParam) = ThumbRect();
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<Rect*>(lParam) = ChannelRect();
        return 0;
    case WM_ENABLE: {
        const LRESULT r = Window::ClassProc(message, wParam, lParam);
        // The thumb's colour depends on whether the window is enabled, so enabling or disabling
        // repaints it.
        InvalidateRect(nullptr, true);
        return r;
    }
    default:
        return Window::ClassProc(message, wParam, lParam);
    }
}

}  // namespace plat
