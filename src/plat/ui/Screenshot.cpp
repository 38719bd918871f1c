#include "plat/ui/Screenshot.h"

#include <QPixmap>

#include "plat/ui/BitmapImpl.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

Result<Bitmap> CaptureWindow(HWND hwnd) {
    QWidget* widget = detail::WidgetOf(hwnd);
    if (!widget) return Result<Bitmap>::Failure("no such window");
    if (widget->width() <= 0 || widget->height() <= 0) return Result<Bitmap>::Failure("window has no area");
    // grab() needs the widget laid out as if shown; it renders hidden windows too.
    Bitmap bitmap = detail::ToBitmap(widget->grab().toImage());
    if (bitmap.IsNull()) return Result<Bitmap>::Failure("window too large to capture");
    return bitmap;
}

Result<std::vector<std::uint8_t>> Screenshot(HWND hwnd) {
    auto bitmap = CaptureWindow(hwnd);
    if (!bitmap) return Result<std::vector<std::uint8_t>>::Failure(bitmap.Error());
    return bitmap->EncodePng();
}

}  // namespace plat
