/*
 * Provides a GDI-style drawing context over a QPainter. A DC draws into a Bitmap's own pixels,
 * into an offscreen image scaled to another DC's pixel ratio, or through a painter that someone
 * else supplies. The first two own their image and painter, and readable marks the ones that can
 * be read back as blit sources. Setters only record colours, background mode, font, origin and
 * clip in impl_->state, a value that SaveDC and RestoreDC copy. Every drawing call applies that
 * state to the painter through Impl::Prepare first. Clip regions are kept in device coordinates,
 * and drawing coordinates are logical, shifted by the viewport origin.
 */
#include "plat/ui/DC.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

#include "plat/ui/Bitmap.h"
#include "plat/ui/DCImpl.h"
#include "plat/ui/FontImpl.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// The colour is always opaque; COLORREF carries no alpha here.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

// The QRect is built from origin, width and height, so QRect's inclusive right() and bottom()
// never come from Rect's edges.
QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// "&x" marks a mnemonic and "&&" is a literal "&": the marks are dropped.
QString StripPrefix(const QString& text) {
    // Example: "Save && &Quit" becomes "Save & Quit". The first "&" of a pair is skipped and the
    // second is kept, and "&Q" keeps the Q. A lone "&" at the end stays.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

// Spreads n samples from a to b inclusive with truncating division. For example, Lerp(0, 255, i,
// 4) gives 0, 85, 170, 255, and n of 1 or less gives a.
int Lerp(int a, int b, int i, int n) { return n <= 1 ? a : a + (b - a) * i / (n - 1); }

}  // namespace

const Brush& Brush::Null() {
    // One shared null brush, built on first use.
    static const Brush brush(true, 0);
    return brush;
}

QPainter& DC::Impl::Prepare() {
    // The painter is fully reset on every call because drawing calls change its transform, clip,
    // composition and opacity, and the painter may also be shared. With neither a clip nor a
    // visible region, clipping is switched off.
    painter->resetTransform();
    std::optional<QRegion> area = state.clip;
    if (visible) area = area ? area->intersected(*visible) : *visible;
    if (area) {
        painter->setClipRegion(*area);
    } else {
        painter->setClipping(false);
    }
    painter->translate(state.origin.x, state.origin.y);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->setRenderHint(QPainter::Antialiasing, false);
    return *painter;
}

DC::DC(Bitmap& target) : impl_(std::make_unique<Impl>()) {
    detail::EnsureApplication();
    impl_->bitmap = &target;
    impl_->size = QSize(target.Width(), target.Height());
    // A null bitmap gets a private one-pixel image. bitmap is cleared, so GetBitmap returns null
    // and AlphaBlend refuses this DC as a source, and readable stays false.
    if (target.IsNull()) {
        // A DC over nothing still works: it draws into a one-pixel image of its own.
        impl_->image = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
        impl_->bitmap = nullptr;
    } else {
        // This QImage constructor wraps the bitmap's pixels without copying, so drawing lands
        // directly in the Bitmap, which must keep its bits while the DC exists.
        impl_->image = std::make_unique<QImage>(target.Bits(), target.Width(), target.Height(), target.Stride(),
                                                QImage::Format_ARGB32_Premultiplied);
        impl_->readable = true;
    }
    impl_->ownPainter = std::make_unique<QPainter>(impl_->image.get());
    impl_->painter = impl_->ownPainter.get();
}

DC::DC(const DC& screen, Size size) : impl_(std::make_unique<Impl>()) {
    detail::EnsureApplication();
    // The image takes the other DC's device pixel ratio. For example, size 100×50 at ratio 2 gives
    // a 200×100-pixel image that is still drawn in 100×50 points.
    const QPaintDevice* device = screen.impl_->painter ? screen.impl_->painter->device() : nullptr;
    const qreal ratio = device ? device->devicePixelRatio() : 1.0;
    impl_->size = QSize(std::max(size.cx, 1), std::max(size.cy, 1));
    const QSize pixels = impl_->size * ratio;
    // The product is taken in long long so that very large sizes cannot overflow int before the
    // comparison.
    if (static_cast<long long>(pixels.width()) * pixels.height() > kMaxBitmapPixels) {
        // Larger than any screen (a hostile skin's size): drawn into nothing, as a DC over no
        // bitmap is, instead of allocating gigabytes.
        impl_->image = std::make_unique<QImage>(1, 1, QImage::Format_ARGB32_Premultiplied);
    } else {
        impl_->image = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
        impl_->image->setDevicePixelRatio(ratio);
        // A new compatible DC starts fully transparent.
        impl_->image->fill(Qt::transparent);
        impl_->readable = true;
    }
    impl_->ownPainter = std::make_unique<QPainter>(impl_->image.get());
    impl_->painter = impl_->ownPainter.get();
}

DC::DC(detail::DCTarget target) : impl_(std::make_unique<Impl>()) {
    // The painter is borrowed, not owned. With no image this DC is not readable and cannot be a
    // blit source; size is still needed by ExcludeClipRect.
    impl_->painter = target.painter;
    impl_->size = target.size;
}

DC::~DC() = default;

Bitmap* DC::GetBitmap() const { return impl_->bitmap; }

// Each setter returns the previous value. The new one takes effect at the next drawing call,
// through Prepare or the call itself.
COLORREF DC::SetTextColor(COLORREF color) { return std::exchange(impl_->state.text, color); }
COLORREF DC::GetTextColor() const { return impl_->state.text; }
COLORREF DC::SetBkColor(COLORREF color) { return std::exchange(impl_->state.bk, color); }
int DC::SetBkMode(int mode) { return std::exchange(impl_->state.bkMode, mode); }
const Font* DC::SelectFont(const Font* font) { return std::exchange(impl_->state.font, font); }
const Font* DC::GetCurrentFont() const { return impl_->state.font; }

Point DC::SetViewportOrg(Point origin) { return std::exchange(impl_->state.origin, origin); }

Point DC::OffsetViewportOrg(int dx, int dy) {
    const Point old = impl_->state.origin;
    impl_->state.origin = {old.x + dx, old.y + dy};
    return old;
}

Point DC::GetViewportOrg() const { return impl_->state.origin; }

void DC::IntersectClipRect(const Rect& logical) {
    // The clip is stored shifted by the current origin, so later origin changes do not move it.
    // Example: origin (10,5) and a logical rect (0,0)-(20,20) store the device rect
    // (10,5)-(30,25).
    const QRect device = ToQRect(logical).translated(impl_->state.origin.x, impl_->state.origin.y);
    impl_->state.clip = impl_->state.clip ? impl_->state.clip->intersected(device) : QRegion(device);
}

void DC::ExcludeClipRect(const Rect& logical) {
    const QRect device = ToQRect(logical).translated(impl_->state.origin.x, impl_->state.origin.y);
    // Without a clip, the exclusion starts from the whole DC area, size.
    const QRegion all = impl_->state.clip ? *impl_->state.clip : QRegion(QRect(QPoint(0, 0), impl_->size));
    impl_->state.clip = all.subtracted(device);
}

void DC::SelectClipRect(const Rect* logical) {
    if (!logical) {
        impl_->state.clip.reset();
        return;
    }
    impl_->state.clip = QRegion(ToQRect(*logical).translated(impl_->state.origin.x, impl_->state.origin.y));
}

Rect DC::GetClipBox() const {
    // The area is combined the same way Prepare does it and mapped back to logical coordinates.
    // With neither a clip nor a visible region, the result is an empty rect, not the whole
    // surface.
    std::optional<QRegion> area = impl_->state.clip;
    if (impl_->visible) area = area ? area->intersected(*impl_->visible) : *impl_->visible;
    if (!area) return {};
    const QRect r = area->boundingRect().translated(-impl_->state.origin.x, -impl_->state.origin.y);
    return Rect::FromSize(r.x(), r.y(), r.width(), r.height());
}

int DC::SaveDC() {
    impl_->saved.push_back(impl_->state);
    // Returns the 1-based depth of the saved state, which RestoreDC accepts.
    return static_cast<int>(impl_->saved.size());
}

bool DC::RestoreDC(int saved) {
    const int count = static_cast<int>(impl_->saved.size());
    // A positive value counts from the bottom, 1-based; a negative one counts back from the top.
    // With three saved states, -1 restores the third and leaves two, and 1 restores the first and
    // empties the stack. resize drops the restored entry and every entry above it.
    const int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count) return false;
    impl_->state = impl_->saved[index];
    impl_->saved.resize(index);
    return true;
}

void DC::FillSolidRect(const Rect& rect, COLORREF color) {
    if (rect.IsEmpty()) return;
    impl_->Prepare().fillRect(ToQRect(rect), ToQColor(color));
}

void DC::FillRect(const Rect& rect, const Brush& brush) {
    // A null brush fills nothing.
    if (!brush.IsNull()) FillSolidRect(rect, brush.Color());
}

void DC::FrameRect(const Rect& rect, COLORREF color) {
    if (rect.IsEmpty()) return;
    // The four one-pixel strips lie inside rect, top and bottom spanning its full width. A
    // rectangle one pixel wide or high ends up solid.
    FillSolidRect({rect.left, rect.top, rect.right, rect.top + 1}, color);
    FillSolidRect({rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    FillSolidRect({rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    FillSolidRect({rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void DC::GradientFill(const Rect& rect, COLORREF from, COLORREF to, bool vertical, int startFlatPercent,
                      int endFlatPercent) {
    if (rect.IsEmpty()) return;
    const int length = vertical ? rect.Height() : rect.Width();
    // Example: length 100 with 20% and 30% gives startFlat 20, endFlat 30 and ramp 50. With 70%
    // and 50%, endFlat is capped at the 30 remaining, so ramp is 0 and the flats never exceed the
    // length.
    const int startFlat = length * std::clamp(startFlatPercent, 0, 100) / 100;
    const int endFlat = std::min(length - startFlat, length * std::clamp(endFlatPercent, 0, 100) / 100);
    const int ramp = length - startFlat - endFlat;
    QPainter& p = impl_->Prepare();
    for (int i = 0; i < length; ++i) {
        COLORREF c;
        if (i < startFlat) {
            c = from;
        } else if (i >= length - endFlat) {
            c = to;
        } else {
            // k runs from 0 to ramp - 1, so the last ramp line reaches `to` exactly.
            const int k = i - startFlat;
            c = RGB(Lerp(GetRValue(from), GetRValue(to), k, ramp), Lerp(GetGValue(from), GetGValue(to), k, ramp),
                    Lerp(GetBValue(from), GetBValue(to), k, ramp));
        }
        // One line of colour per pixel row or column, according to direction.
        const QRect line = vertical ? QRect(rect.left, rect.top + i, rect.Width(), 1)
                                    : QRect(rect.left + i, rect.top, 1, rect.Height());
        p.fillRect(line, ToQColor(c));
    }
}

void DC::DrawLine(Point from, Point to, COLORREF color) {
    if (from == to) return;
    // Step back one pixel along the major axis so the end point stays undrawn.
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    Point last = to;
    if (std::abs(dx) >= std::abs(dy)) {
        last.x -= dx > 0 ? 1 : -1;
        // Example: from (0,0) to (10,4) gives last.x = 9 and last.y = 4 * 9 / 10 = 3, so
        // (0,0)-(9,3) is drawn.
        last.y = from.y + (dx == 0 ? 0 : dy * (last.x - from.x) / dx);
    } else {
        last.y -= dy > 0 ? 1 : -1;
        last.x = from.x + dx * (last.y - from.y) / dy;
    }
    QPainter& p = impl_->Prepare();
    // A pen width of 0 draws a one-pixel cosmetic line.
    p.setPen(QPen(ToQColor(color), 0));
    p.drawLine(from.x, from.y, last.x, last.y);
}

void DC::Polygon(std::span<const Point> points, COLORREF outline, COLORREF fill) {
    // Fewer than two points draw nothing.
    if (points.size() < 2) return;
    QPolygon polygon;
    for (const Point& pt : points) polygon << QPoint(pt.x, pt.y);
    QPainter& p = impl_->Prepare();
    p.setPen(QPen(ToQColor(outline), 0));
    p.setBrush(ToQColor(fill));
    p.drawPolygon(polygon);
    // The brush is cleared so that later pen drawing on the same painter is not filled.
    p.setBrush(Qt::NoBrush);
}

void DC::RoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight, COLORREF outline,
                   std::optional<COLORREF> fill) {
    if (rect.IsEmpty()) return;
    QPainter& p = impl_->Prepare();
    p.setPen(QPen(ToQColor(outline), 0));
    p.setBrush(fill ? QBrush(ToQColor(*fill)) : QBrush(Qt::NoBrush));
    // Width and height are reduced by one because Qt's outline extends right and below the
    // rectangle. The corner radii are half the given ellipse sizes.
    p.drawRoundedRect(QRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1), ellipseWidth / 2.0,
                      ellipseHeight / 2.0);
    p.setBrush(Qt::NoBrush);
}

int DC::DrawText(std::string_view utf8, Rect& rect, UINT format) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    if (!(format & DT_NOPREFIX)) text = StripPrefix(text);
    const QFont& font = QtFont(impl_->state.font);
    const QFontMetrics metrics(font);

    int flags = 0;
    // DT_CENTER wins over DT_RIGHT, and left is the default.
    if (format & DT_CENTER) flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT) flags |= Qt::AlignRight;
    else flags |= Qt::AlignLeft;
    // Vertical alignment applies only to single-line text; multi-line text always starts at the
    // top.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER) flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM) flags |= Qt::AlignBottom;
        else flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    }

    // DT_CALCRECT only measures: it moves rect's right and bottom edges, draws nothing and returns
    // the height.
    if (format & DT_CALCRECT) {
        QRect bounds;
        if (format & DT_SINGLELINE) {
            bounds = QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
        } else {
            // A wrapping width is used only with DT_WORDBREAK and a positive width. Otherwise the
            // width is 1 << 20, which is wide enough to avoid any wrap.
            const int width = (format & DT_WORDBREAK) && rect.Width() > 0 ? rect.Width() : 1 << 20;
            // Horizontal alignment is dropped so that the measured bounds start at x 0.
            bounds = metrics.boundingRect(QRect(0, 0, width, 1 << 20), flags & ~Qt::AlignHCenter & ~Qt::AlignRight,
                                          text);
            // Empty text still measures one line high.
            if (text.isEmpty()) bounds.setHeight(metrics.height());
        }
        rect.right = rect.left + bounds.width();
        rect.bottom = rect.top + bounds.height();
        return bounds.height();
    }

    if ((format & DT_END_ELLIPSIS) && (format & DT_SINGLELINE)) {
        // Ellipsis applies only to single-line text, and a negative width counts as 0.
        text = metrics.elidedText(text, Qt::ElideRight, std::max(0, rect.Width()));
    }
    QPainter& p = impl_->Prepare();
    // Unless DT_NOCLIP is given, text is clipped to rect on top of the clip that Prepare set.
    if (!(format & DT_NOCLIP)) p.setClipRect(ToQRect(rect), Qt::IntersectClip);
    p.setFont(font);
    const QRect bounds = p.boundingRect(ToQRect(rect), flags, text);
    // In OPAQUE mode only the text's bounds are filled, not the whole rect.
    if (impl_->state.bkMode == OPAQUE) p.fillRect(bounds, ToQColor(impl_->state.bk));
    p.setPen(ToQColor(impl_->state.text));
    p.drawText(ToQRect(rect), flags, text);
    return bounds.height();
}

void DC::DrawString(std::string_view utf8, const Font& font, float x, float y, float width, float height,
                    std::uint32_t argb) {
    // The colour includes alpha. save and restore keep the antialiasing hint and this clip from
    // affecting later calls.
    if (width <= 0 || height <= 0) return;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QPainter& p = impl_->Prepare();
    p.save();
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF box(x, y, width, height);
    p.setClipRect(box, Qt::IntersectClip);
    p.setFont(QtFont(&font));
    p.setPen(QColor::fromRgba(argb));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    p.restore();
}

Size DC::GetTextExtent(std::string_view utf8) const {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QFontMetrics metrics(QtFont(impl_->state.font));
    // The width is the advance and the height is one line of the selected font.
    return {metrics.horizontalAdvance(text), metrics.height()};
}

std::string DC::ElidedText(std::string_view utf8, int width) const {
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QFontMetrics metrics(QtFont(impl_->state.font));
    return metrics.elidedText(text, Qt::ElideRight, std::max(0, width)).toStdString();
}

namespace {

// The source of a blit: only memory DCs can be read.
const QImage* SourceImage(const DC& source) {
    // Internal is only callable on a non-const DC; the source is only read.
    auto& impl = const_cast<DC&>(source).Internal();
    // Only DCs that own an image marked readable can be copied from.
    return impl.readable ? impl.image.get() : nullptr;
}

// A rectangle of points as the image's own pixels.
QRect InImagePixels(const Rect& r, const QImage& image) {
    const qreal ratio = image.devicePixelRatio();
    // Example: ratio 2 turns the point rect (1,1) of size 2×2 into pixels (2,2) of size 4×4.
    // toAlignedRect rounds outward for fractional ratios.
    return QRectF(r.left * ratio, r.top * ratio, r.Width() * ratio, r.Height() * ratio).toAlignedRect();
}

}  // namespace

bool DC::BitBlt(int x, int y, int cx, int cy, const DC& source, int sx, int sy) {
    // BitBlt is an unscaled StretchBlt with the same size on both sides.
    return StretchBlt(Rect::FromSize(x, y, cx, cy), source, Rect::FromSize(sx, sy, cx, cy));
}

bool DC::StretchBlt(const Rect& target, const DC& source, const Rect& sourceRect) {
    const QImage* image = SourceImage(source);
    // Fails when the source cannot be read, either rect is empty, or the source is this DC.
    if (!image || target.IsEmpty() || sourceRect.IsEmpty() || &source == this) return false;
    QPainter& p = impl_->Prepare();
    // Source mode copies pixels, alpha included, instead of blending them. The mode is reset
    // afterwards.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(ToQRect(target), *image, InImagePixels(sourceRect, *image));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    return true;
}

bool DC::AlphaBlend(const Rect& target, const DC& source, const Rect& sourceRect, BLENDFUNCTION blend) {
    const Bitmap* bitmap = source.GetBitmap();
    // Only a bitmap-backed source works here, and the source rect must lie inside the bitmap.
    if (!bitmap || &source == this || target.IsEmpty() || sourceRect.IsEmpty()) return false;
    if (sourceRect.left < 0 || sourceRect.top < 0 || sourceRect.right > bitmap->Width() ||
        sourceRect.bottom > bitmap->Height()) {
        return false;
    }
    DrawBitmap(target, *bitmap, sourceRect, blend);
    return true;
}

void DC::DrawBitmap(const Rect& target, const Bitmap& bitmap, const Rect& sourceRect, BLENDFUNCTION blend) {
    if (bitmap.IsNull() || target.IsEmpty() || sourceRect.IsEmpty()) return;
    QPainter& p = impl_->Prepare();
    const qreal deviceRatio = p.device() ? p.device()->devicePixelRatio() : 1.0;
    // On a screen with more device pixels than points the detailed picture is drawn, or
    // else this one is scaled smoothly rather than by repeating pixels.
    const Bitmap* drawn = &bitmap;
    QRect source = ToQRect(sourceRect);
    // Example: with a DetailRatio of 2, source (4,4) of size 8×8 becomes (8,8) of size 16×16 in
    // the detailed picture.
    if (deviceRatio > 1.0 && bitmap.Detailed()) {
        drawn = bitmap.Detailed();
        const int ratio = bitmap.DetailRatio();
        source = QRect(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio);
    }
    // The QImage wraps the bitmap's bits without copying them.
    QImage image(drawn->Bits(), drawn->Width(), drawn->Height(), drawn->Stride(), QImage::Format_ARGB32_Premultiplied);
    if (blend.AlphaFormat != AC_SRC_ALPHA) {
        // Without per-pixel alpha the source's bytes count as opaque colours.
        image = image.copy();
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
        }
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, deviceRatio > 1.0);
    // SourceConstantAlpha spans 0 to 255; for example, 128 draws at about 0.5 opacity.
    p.setOpacity(blend.SourceConstantAlpha / 255.0);
    p.drawImage(ToQRect(target), image, source);
    p.setOpacity(1.0);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// Always reports that no parent background was drawn.
bool DrawThemeParentBackground(HWND, DC&, const Rect*) { return false; }

}  // namespace plat
