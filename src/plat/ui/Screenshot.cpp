#include "plat/ui/Screenshot.h"

#include <QImage>
#include <QPixmap>

#include <cstring>

#include "plat/ui/WindowImpl.h"

namespace plat {

Result<Bitmap> CaptureWindow(HWND hwnd) {
    QWidget* widget = detail::WidgetOf(hwnd);
    if (!widget) return Result<Bitmap>::Failure("no such window");
    if (widget->width() <= 0 || widget->height() <= 0) return Result<Bitmap>::Failure("window has no area");
    // grab() needs the widget laid out as if shown; it renders hidden windows too.
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Bitmap bitmap(image.width(), image.height());
    if (bitmap.IsNull()) return Result<Bitmap>::Failure("window too large to capture");
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(bitmap.Bits() + static_cast<std::size_t>(y) * bitmap.Stride(), image.constScanLine(y),
                    static_cast<std::size_t>(bitmap.Stride()));
    }
    return bitmap;
}

Result<std::vector<std::uint8_t>> Screenshot(HWND hwnd) {
    auto bitmap = CaptureWindow(hwnd);
    if (!bitmap) return Result<std::vector<std::uint8_t>>::Failure(bitmap.Error());
    return bitmap->EncodePng();
}

}  // namespace plat
