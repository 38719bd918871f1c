/*
 * A popup tooltip window that lays out marked-up text, places itself next to a screen point and
 * paints a gradient body, with an optional triangle pointing at that point. ShowHelpTooltip does
 * all the work up front: it measures the text and picks a direction and position that fit the work
 * area. It then builds the window region from the body and the triangle, fills the gradient
 * picture, shows the window and arms the hide timer. WindowProc paints from that stored state and
 * hides the window when the timer fires.
 */
#include "skin/tooltip/CPPToolTip.h"

#include <algorithm>

#include "plat/ui/DC.h"
#include "plat/ui/WorkArea.h"
#include "skin/tooltip/TooltipLayout.h"
#include "skin/tooltip/TooltipMarkup.h"

namespace {

constexpr int kMargin = 6;         // between the body's edge and the text
constexpr int kCorner = 8;         // ellipse of the rounded body
constexpr int kAnchorHeight = 8;   // room for the triangle above or below the body
constexpr int kAnchorWidth = 12;   // base of the triangle
constexpr int kAnchorOffset = 14;  // from the body's near edge to the anchor point
constexpr plat::COLORREF kTopColor = plat::RGB(255, 255, 255);
constexpr plat::COLORREF kBottomColor = plat::RGB(228, 236, 242);
constexpr plat::COLORREF kBorderColor = plat::RGB(118, 118, 118);
constexpr plat::COLORREF kTextColor = plat::RGB(40, 40, 40);

bool Below(int direction)
{
    return direction == CPPToolTip::kBelowRight || direction == CPPToolTip::kBelowLeft;
}

bool Rightwards(int direction)
{
    return direction == CPPToolTip::kBelowRight || direction == CPPToolTip::kAboveRight;
}

int Compose(bool below, bool rightwards)
{
    return below ? (rightwards ? CPPToolTip::kBelowRight : CPPToolTip::kBelowLeft)
                 : (rightwards ? CPPToolTip::kAboveRight : CPPToolTip::kAboveLeft);
}

}  // namespace

struct CPPToolTip::Geometry {
    plat::Rect window;  // screen coordinates
    plat::Rect body;    // window coordinates
    plat::Point tip;    // the anchor point in window coordinates
};

CPPToolTip::CPPToolTip() = default;
CPPToolTip::~CPPToolTip() = default;

bool CPPToolTip::Create(plat::HWND parent, std::uint32_t style)
{
    parent_ = parent;
    style_ = style;
    return Window::Create({"", plat::WS_POPUP, plat::WS_EX_TOOLWINDOW | plat::WS_EX_NOACTIVATE | plat::WS_EX_TOPMOST,
                           plat::Rect::FromSize(0, 0, 1, 1), parent, 0, 0});
}

void CPPToolTip::SetDelayTime(int which, int milliseconds)
{
    if (which == kDelayAutoPop)
        autoPopDelay_ = milliseconds;
    else if (which == kDelayInitial)
        initialDelay_ = milliseconds;
}

int CPPToolTip::GetDelayTime(int which) const
{
    return which == kDelayAutoPop ? autoPopDelay_ : which == kDelayInitial ? initialDelay_ : 0;
}

void CPPToolTip::SetImageList(std::string pictureName, plat::Size cell)
{
    imageList_ = std::move(pictureName);
    imageCell_ = cell;
}

// Sizes the window as body plus room for the triangle and puts the tip on `anchor`. A 100 × 30
// content gives a 112 × 42 body and a 112 × 50 window; for kBelowRight the tip is at (14, 0), so
// the window's top-left is the anchor moved by (−14, 0).
CPPToolTip::Geometry CPPToolTip::Place(plat::Point anchor, plat::Size content, int direction) const
{
    const int width = content.cx + 2 * kMargin;
    const int bodyHeight = content.cy + 2 * kMargin;
    const int height = bodyHeight + kAnchorHeight;
    Geometry g;
    // The tip is 14 px in from the near side, or at the middle of a narrower body.
    const int tipX = Rightwards(direction) ? std::min(kAnchorOffset, width / 2) : width - std::min(kAnchorOffset, width / 2);
    g.tip = {tipX, Below(direction) ? 0 : height};
    g.body = Below(direction) ? plat::Rect{0, kAnchorHeight, width, height} : plat::Rect{0, 0, width, bodyHeight};
    g.window = plat::Rect::FromSize(anchor.x - g.tip.x, anchor.y - g.tip.y, width, height);
    return g;
}

void CPPToolTip::ShowHelpTooltip(plat::Point point, std::string_view text)
{
    if (!GetSafeHwnd())
        return;
    text_ = std::string(text);
    if (text_.empty()) {
        Hide();
        return;
    }
    plat::Window* parent = plat::Window::FromHandle(parent_);
    // Points are in the parent's client coordinates; without a parent window object they are taken
    // as screen coordinates.
    anchor_ = parent ? parent->ClientToScreen(point) : point;

    plat::FontSpec font = plat::DefaultGuiFontSpec();
    font.height = 14;
    layout_ = std::make_unique<TooltipLayout>(ParseTooltipMarkup(text_), font);
    layout_->SetImageList(imageList_, imageCell_);
    // A 1 × 1 bitmap gives a DC for measuring text before anything is shown.
    plat::Bitmap scratch(1, 1);
    plat::DC measuring(scratch);
    const plat::Size content = layout_->Measure(measuring);

    // Below and to the right first; flip to the other side of the point where the screen
    // ends, and keep whatever still does not fit inside the screen.
    const plat::Rect screen = plat::GetWorkArea(anchor_);
    Geometry g = Place(anchor_, content, kBelowRight);
    // A side flips only when the window overruns that screen edge and would fit on the screen at
    // all; a window larger than the screen keeps its side.
    bool rightwards = g.window.right <= screen.right || g.window.Width() > screen.Width();
    bool below = g.window.bottom <= screen.bottom || g.window.Height() > screen.Height();
    direction_ = Compose(below, rightwards);
    g = Place(anchor_, content, direction_);
    int dx = 0;
    int dy = 0;
    // An empty work area leaves the window where Place put it.
    if (!screen.IsEmpty()) {
        // This is the shift that brings the window inside the screen, with the left or top edge
        // winning when the window is larger than the screen. A window whose right edge is at 1030
        // on a screen ending at 1024 gives dx = −6.
        dx = std::max(screen.left - g.window.left, std::min(0, screen.right - g.window.right));
        dy = std::max(screen.top - g.window.top, std::min(0, screen.bottom - g.window.bottom));
    }
    g.window = g.window.Offset(dx, dy);
    body_ = g.body;

    region_ = (style_ & kStyleRounded) ? plat::Region::RoundRect(body_, kCorner, kCorner) : plat::Region::FromRect(body_);
    if (style_ & kStyleAnchor) {
        // The tip stays on the anchor point, within the window, when the body was pushed inside the screen.
        const plat::Point tip{std::clamp(g.tip.x - dx, 0, body_.right - 1), g.tip.y - dy};
        const int baseY = Below(direction_) ? body_.top : body_.bottom;
        // The base is 12 px wide, centred on the tip, and kept at least 1 px inside each side of
        // the body.
        const int baseX = std::clamp(tip.x - kAnchorWidth / 2, 1, std::max(1, body_.right - kAnchorWidth - 1));
        anchorBase_ = {baseX, baseY, baseX + kAnchorWidth, baseY + 1};
        // Adds one region row per pixel between the tip and the base, each row growing linearly in
        // width from the tip's single pixel to the full base.
        const int rows = std::abs(baseY - tip.y);
        for (int i = 0; i <= rows; ++i) {
            // Row i of the triangle, counted from the tip towards the base.
            const int y = Below(direction_) ? tip.y + i : tip.y - i - 1;
            // Zero rows would divide by zero; the single row then spans the whole base.
            const double t = rows == 0 ? 1.0 : static_cast<double>(i) / rows;
            const int left = static_cast<int>(tip.x + (baseX - tip.x) * t);
            const int right = static_cast<int>(tip.x + (baseX + kAnchorWidth - tip.x) * t) + 1;
            // The min keeps every row at least 1 px wide.
            region_.Union(plat::Region::FromRect({std::min(left, right - 1), y, right, y + 1}));
        }
    }

    // The background is an 8-bit picture. Palette entry i lies i/255 of the way from the top
    // colour to the bottom colour, and each row uses the entry for its height, which gives a
    // vertical gradient.
    background_.Create(body_.Width(), body_.Height(), 8);
    for (int i = 0; i < 256; ++i) {
        const auto mix = [i](int top, int bottom) { return top + (bottom - top) * i / 255; };
        background_.SetPaletteColor(i, plat::RGB(mix(plat::GetRValue(kTopColor), plat::GetRValue(kBottomColor)),
                                                 mix(plat::GetGValue(kTopColor), plat::GetGValue(kBottomColor)),
                                                 mix(plat::GetBValue(kTopColor), plat::GetBValue(kBottomColor))));
    }
    // A touch of the frame's colour ties body and frame together.
    background_.BlendPalette(kBorderColor, 4);
    for (int y = 0; y < body_.Height(); ++y) {
        // Row y uses entry y × 255 / (height − 1): 0 at the top and 255 at the bottom. A one-row
        // body uses entry 0.
        const int index = body_.Height() > 1 ? y * 255 / (body_.Height() - 1) : 0;
        for (int x = 0; x < body_.Width(); ++x)
            background_.SetPixel(x, y, static_cast<std::uint32_t>(index));
    }

    SetWindowPos(plat::HWND_TOP, g.window.left, g.window.top, g.window.Width(), g.window.Height(),
                 plat::SWP_NOACTIVATE | plat::SWP_SHOWWINDOW);
    // Clips the window to the body and the triangle, so the band beside the triangle and the
    // rounded corners stay unseen.
    SetWindowRgn(&region_, true);
    InvalidateRect(nullptr, true);
    // Any hide still pending from an earlier show is dropped before a new one is armed; sticky
    // tooltips stay until Hide is called.
    KillTimer(kTimerHide);
    if (!(style_ & kStyleSticky))
        SetTimer(kTimerHide, static_cast<unsigned>(std::max(autoPopDelay_, 0)));
}

void CPPToolTip::Hide()
{
    if (!GetSafeHwnd())
        return;
    KillTimer(kTimerHide);
    ShowWindow(plat::SW_HIDE);
}

plat::LRESULT CPPToolTip::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_TIMER:
        if (wParam == kTimerHide) {
            Hide();
            return 0;
        }
        break;
    case plat::WM_ERASEBKGND:
        // Nothing is erased here; Paint fills the whole client area itself.
        return 1;
    case plat::WM_PAINT: {
        plat::PaintDC dc(GetSafeHwnd());
        Paint(*dc);
        return 0;
    }
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

void CPPToolTip::PaintBody(plat::DC& dc, const plat::Rect& body)
{
    background_.Draw(dc, body.left, body.top);
    if (style_ & kStyleRounded)
        dc.RoundRect(body, kCorner, kCorner, kBorderColor, std::nullopt);
    else
        dc.FrameRect(body, kBorderColor);
}

void CPPToolTip::Paint(plat::DC& dc)
{
    if (!layout_)
        return;
    const plat::Rect client = GetClientRect();
    // The whole client area is filled first; whatever lies outside the window region never shows.
    dc.FillSolidRect(client, kTopColor);
    PaintBody(dc, body_);
    if (style_ & kStyleAnchor) {
        // The triangle in the body's colour with the frame on its two outer sides, open
        // where it meets the body.
        const plat::COLORREF fill = Below(direction_) ? kTopColor : kBottomColor;
        // The region's rows outside the body are the triangle's rows, each drawn with a frame
        // pixel at both ends.
        for (const plat::Region::Run& run : region_.Runs()) {
            if (run.y >= body_.top && run.y < body_.bottom)
                continue;
            dc.FillSolidRect({run.left, run.y, run.right, run.y + 1}, fill);
            dc.FillSolidRect({run.left, run.y, run.left + 1, run.y + 1}, kBorderColor);
            dc.FillSolidRect({run.right - 1, run.y, run.right, run.y + 1}, kBorderColor);
        }
        const int joinY = Below(direction_) ? body_.top : body_.bottom - 1;
        // Paints over the body's frame where the triangle joins it, leaving one frame pixel at
        // each end of the base.
        dc.FillSolidRect({anchorBase_.left + 1, joinY, anchorBase_.right - 1, joinY + 1}, fill);
    }
    // The text starts 6 px inside the body's top-left corner, the same margin Place added to the
    // content size.
    layout_->Draw(dc, {body_.left + kMargin, body_.top + kMargin}, kTextColor);
}
