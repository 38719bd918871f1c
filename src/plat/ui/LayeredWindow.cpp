/*
 * A click-through popup that draws one stored bitmap. Update copies the picture and the constant
 * alpha, moves and resizes the window to the picture's size at the given screen position, and
 * invalidates it. WM_PAINT then draws the picture with source-over blending, using both the
 * per-pixel and the constant alpha.
 */
#include "plat/ui/LayeredWindow.h"

#include "plat/ui/DC.h"

namespace plat {

bool LayeredWindow::Create(HWND owner) {
    return Window::Create({"", WS_POPUP, WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW,
                           Rect::FromSize(0, 0, 1, 1), owner, 0, 0});
}

void LayeredWindow::Update(const Bitmap& picture, Point screenPos, std::uint8_t constantAlpha) {
    picture_ = picture;
    alpha_ = constantAlpha;
    SetWindowPos(0, screenPos.x, screenPos.y, picture.Width(), picture.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(nullptr, false);
}

LRESULT LayeredWindow::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCHITTEST:
        Window::ClassProc(message, wParam, lParam);
        // The base class still runs, but HTTRANSPARENT is returned so mouse hits pass to whatever
        // lies beneath.
        return HTTRANSPARENT;
    case WM_PAINT: {
        PaintDC dc(GetSafeHwnd());
        // Until the first Update there is nothing to draw, and the paint only validates the
        // window.
        if (!picture_.IsNull()) {
            const Rect all{0, 0, picture_.Width(), picture_.Height()};
            dc->DrawBitmap(all, picture_, all, {AC_SRC_OVER, 0, alpha_, AC_SRC_ALPHA});
        }
        return 0;
    }
    default:
        return Window::ClassProc(message, wParam, lParam);
    }
}

}  // namespace plat
