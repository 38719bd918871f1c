/*
 * Keeps a layered glow window sized and placed just behind an owner window. Create hooks the
 * owner's message stream: each message goes first to OnOwnerMessage through a weak pointer to
 * self_, which shows, hides, moves or drops the glow, and then on to the next handler unchanged.
 * Update works out the glow rectangle from the owner's rectangle, redraws the picture with
 * DrawGlow only when the size changed or WM_SIZE flagged it, and repositions the window on every
 * call. ColorAt turns a pixel's edge-to-centre position into a premultiplied colour from the
 * three-stop gradient.
 */
#include "skin/builder/CShadowWindow.h"

#include <algorithm>
#include <cmath>

#include "plat/ui/Window.h"

namespace {

// One gradient stop: its position from 0 to 1 and a colour that is not premultiplied, each channel
// from 0 to 255.
struct Stop {
    double position;
    double a, r, g, b;  // straight colour
};

// The gradient from the edge (0) to the centre (1).
constexpr Stop kStops[] = {
    {0.0, 0, 255, 255, 255},
    {0.05, 255, 38, 170, 94},
    {1.0, 255, 0, 0, 0},
};

// Interpolates linearly between the two stops around position and returns a premultiplied value
// with alpha in the top byte. Example: 0.025 lies halfway between the first two stops, so alpha is
// 127.5 (stored as 128) and red mixes to 146.5, premultiplied to lround(146.5 * 127.5 / 255) = 73.
std::uint32_t ColorAt(double position)
{
    position = std::clamp(position, 0.0, 1.0);
    // Stops at the first stop at or beyond position and never goes past the last one, so any
    // position above 0.05 uses the segment from the second stop to the third.
    std::size_t i = 1;
    while (i + 1 < std::size(kStops) && position > kStops[i].position)
        ++i;
    const Stop& from = kStops[i - 1];
    const Stop& to = kStops[i];
    const double t = (position - from.position) / (to.position - from.position);
    const auto mix = [t](double x, double y) { return x + (y - x) * t; };
    const double a = mix(from.a, to.a);
    // Channels are scaled by the interpolated alpha rather than a stop's alpha, so none of them
    // exceeds it.
    const auto premultiplied = [a](double c) { return static_cast<std::uint32_t>(std::lround(c * a / 255)); };
    return (static_cast<std::uint32_t>(std::lround(a)) << 24) | (premultiplied(mix(from.r, to.r)) << 16) |
           (premultiplied(mix(from.g, to.g)) << 8) | premultiplied(mix(from.b, to.b));
}

}  // namespace

// self_ holds only this pointer. The owner's hook keeps a weak copy of it, so the hook can tell
// whether the shadow still exists.
CShadowWindow::CShadowWindow() : self_(std::make_shared<CShadowWindow*>(this)) {}

CShadowWindow::~CShadowWindow()
{
    // Dropping self_ first makes any later owner message fail its weak lock, so the hook stops
    // calling into this object before the glow window goes.
    self_.reset();
    if (window_)
        window_->DestroyWindow();
}

// When the bitmap cannot be allocated it is returned as it is, so callers must accept a null
// picture. Pixels outside the band and the four corner pixels are not set here.
plat::Bitmap CShadowWindow::DrawGlow(int width, int height)
{
    plat::Bitmap glow(width, height);
    if (glow.IsNull())
        return glow;
    // A path gradient over the whole rectangle: a pixel's position is how far it lies from
    // the edge towards the centre along its ray from the centre.
    const double halfWidth = width / 2.0;
    const double halfHeight = height / 2.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool inBand = x < kSize || y < kSize || x >= width - kSize || y >= height - kSize;
            // The path's corners are rounded by one pixel.
            const bool corner = (x == 0 || x == width - 1) && (y == 0 || y == height - 1);
            if (!inBand || corner)
                continue;
            // Distances are normalised to the half extents, so position is 0 at the outer edge and
            // 1 at the centre. Example: with width 20, x 0 gives dx = 9.5 / 10 = 0.95 and position
            // 0.05, which is the second stop's colour at full alpha.
            const double dx = std::abs(x + 0.5 - halfWidth) / halfWidth;
            const double dy = std::abs(y + 0.5 - halfHeight) / halfHeight;
            glow.SetPixel(x, y, ColorAt(1.0 - std::max(dx, dy)));
        }
    }
    return glow;
}

// Fails when the handle has no Window object or a glow already exists. When the layered window
// cannot be created, window_ is cleared again so Create can be retried. The glow starts hidden
// until the owner sends WM_SHOWWINDOW or WM_ENABLE.
bool CShadowWindow::Create(plat::HWND owner)
{
    plat::Window* ownerWindow = plat::Window::FromHandle(owner);
    if (!ownerWindow || window_)
        return false;
    window_ = std::make_unique<plat::LayeredWindow>();
    if (!window_->Create(owner)) {
        window_.reset();
        return false;
    }
    owner_ = owner;
    const std::weak_ptr<CShadowWindow*> weak = self_;
    ownerWindow->Subclass([weak](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                                 const std::function<plat::LRESULT(plat::UINT, plat::WPARAM, plat::LPARAM)>& next) {
        if (const auto self = weak.lock())
            (*self)->OnOwnerMessage(message, wParam);
        // The message always reaches the next handler and its result is returned, so the shadow
        // only observes the owner and never consumes its messages.
        return next(message, wParam, lParam);
    });
    window_->ShowWindow(plat::SW_HIDE);
    return true;
}

// The hook ignores the return value.
plat::LRESULT CShadowWindow::OnOwnerMessage(plat::UINT message, plat::WPARAM wParam)
{
    if (!window_)
        return 0;
    switch (message) {
    // WM_DESTROY destroys the glow window but keeps window_. WM_NCDESTROY then releases window_
    // and clears owner_, so later calls return early.
    case plat::WM_DESTROY:
        window_->DestroyWindow();
        break;
    case plat::WM_MOVE:
    case plat::WM_ACTIVATE:
    case plat::WM_PAINT:
    case plat::WM_ERASEBKGND:
    case plat::WM_NCACTIVATE:
    case plat::WM_MOUSEMOVE:
        // Updates only while the owner is visible, so a hidden owner does not move its glow
        // around.
        if (plat::Window* owner = plat::Window::FromHandle(owner_); owner && owner->IsWindowVisible())
            Update();
        break;
    case plat::WM_SIZE:
        // Only flags a redraw. The picture is rebuilt at the next Update, which a move, paint or
        // similar message triggers.
        needsUpdate_ = true;
        break;
    case plat::WM_ENABLE:
        window_->ShowWindow(wParam ? plat::SW_SHOWNA : plat::SW_HIDE);
        window_->EnableWindow(wParam != 0);
        break;
    case plat::WM_SHOWWINDOW:
        window_->ShowWindow(wParam ? plat::SW_SHOWNA : plat::SW_HIDE);
        break;
    case plat::WM_NCDESTROY:
        window_.reset();
        owner_ = 0;
        break;
    default:
        break;
    }
    return 0;
}

// Example: an owner at (100,100)-(500,400) gives a shadow at (95,95)-(507,407), which is 412 by
// 312 pixels.
void CShadowWindow::Update()
{
    plat::Window* owner = plat::Window::FromHandle(owner_);
    if (!window_ || !window_->GetSafeHwnd() || !owner)
        return;
    const plat::Rect ownerRect = owner->GetWindowRect();
    const plat::Rect shadow{ownerRect.left - kSize, ownerRect.top - kSize, ownerRect.right + kSize + 2,
                            ownerRect.bottom + kSize + 2};
    const plat::Size size{shadow.Width(), shadow.Height()};
    // The picture is rebuilt and pushed to the layered window only when the size changed or
    // WM_SIZE asked for it; otherwise only the position is set.
    if (needsUpdate_ || size != lastSize_) {
        picture_ = DrawGlow(size.cx, size.cy);
        lastSize_ = size;
        needsUpdate_ = false;
        window_->Update(picture_, shadow.TopLeft(), kConstantAlpha);
    }
    // Directly behind the owner, never activated.
    window_->SetWindowPos(owner_, shadow.left, shadow.top, size.cx, size.cy, plat::SWP_NOACTIVATE);
}
