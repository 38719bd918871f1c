/*
 * Bitmap keeps a picture as premultiplied B,G,R,A bytes in one vector and checks every size it
 * takes against kMaxBitmapPixels. Decode and Load turn encoded bytes into a QImage and then into a
 * Bitmap through detail::ToBitmap. EncodePng and other Qt drawing go the other way through
 * detail::ImageView. ImageView lends the bitmap's own bytes without copying, so the bitmap must
 * outlive the image it returns.
 */
#include "plat/ui/Bitmap.h"
#include "plat/ui/BitmapImpl.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace plat {

namespace {
// Unless told the format and kept from guessing, Qt loads every image plug-in (and the
// libraries behind them) to ask it before its own readers: the formats it reads itself are
// named from their first bytes.
const char* BuiltInFormat(std::span<const std::uint8_t> bytes) {
    // Recognises the PNG file signature; BMP is recognised by its two-byte "BM" header below.
    // Anything else returns nullptr and is left to Qt's detection.
    static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= std::size(kPng) && std::equal(std::begin(kPng), std::end(kPng), bytes.begin())) return "PNG";
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return "BMP";
    return nullptr;
}
}  // namespace

Bitmap::Bitmap(int width, int height) {
    // The product is taken in long long so that it cannot overflow int. 8192 x 8192 is exactly
    // 67,108,864 pixels and is allowed, while 8193 x 8192 is refused. A refused or non-positive
    // size leaves a null 0 x 0 bitmap.
    if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxBitmapPixels) return;
    width_ = width;
    height_ = height;
    bytes_.assign(static_cast<std::size_t>(width) * height * 4, 0);
}

bool Bitmap::SetDetailed(Bitmap detailed, int ratio) {
    // The detailed picture must match this one's size times the ratio: a 100 x 50 bitmap with
    // ratio 2 takes only 200 x 100. Its own detailed picture is dropped so that there is only one
    // level.
    if (ratio < 2 || IsNull() || detailed.Width() != width_ * ratio || detailed.Height() != height_ * ratio) return false;
    detailed.detailed_.reset();
    detailed_ = std::make_shared<const Bitmap>(std::move(detailed));
    detailRatio_ = ratio;
    return true;
}

std::uint32_t Bitmap::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    std::uint32_t v;
    // memcpy copies the four stored bytes into a host-order integer. On a little-endian host,
    // B,G,R,A bytes read back as 0xAARRGGBB.
    std::memcpy(&v, &bytes_[(static_cast<std::size_t>(y) * width_ + x) * 4], 4);
    return v;
}

void Bitmap::SetPixel(int x, int y, std::uint32_t argb) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::memcpy(&bytes_[(static_cast<std::size_t>(y) * width_ + x) * 4], &argb, 4);
}

Bitmap Bitmap::FromStraightRgba(int width, int height, std::span<const std::uint8_t> rgba) {
    Bitmap bitmap(width, height);
    if (bitmap.IsNull() || rgba.size() < static_cast<std::size_t>(width) * height * 4) return Bitmap();
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i) {
        const std::uint8_t* s = &rgba[i * 4];
        std::uint8_t* d = &bitmap.bytes_[i * 4];
        const unsigned a = s[3];
        // Premultiplies each channel with rounding, since +127 before dividing by 255 rounds to
        // the nearest value. R=200 with A=128 gives (25600+127)/255 = 100. The source's R and B
        // are swapped into B,G,R order.
        d[0] = static_cast<std::uint8_t>((s[2] * a + 127) / 255);
        d[1] = static_cast<std::uint8_t>((s[1] * a + 127) / 255);
        d[2] = static_cast<std::uint8_t>((s[0] * a + 127) / 255);
        d[3] = static_cast<std::uint8_t>(a);
    }
    return bitmap;
}

Result<Bitmap> Bitmap::Decode(std::span<const std::uint8_t> bytes) {
    QBuffer buffer;
    // fromRawData wraps the caller's bytes without copying them, so they only need to live until
    // this function returns.
    buffer.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
    const char* format = BuiltInFormat(bytes);
    QImageReader reader(&buffer, format);
    // Auto-detection is switched off for PNG and BMP so that Qt does not load every image plug-in.
    // It stays on for other formats.
    reader.setAutoDetectImageFormat(format == nullptr);
    QImage image;
    if (bytes.empty() || !reader.read(&image)) {
        return Result<Bitmap>::Failure("not a picture that can be decoded");
    }
    // The size is checked after decoding, so an oversized picture is refused here rather than left
    // to become a null bitmap in ToBitmap.
    if (static_cast<long long>(image.width()) * image.height() > kMaxBitmapPixels) {
        return Result<Bitmap>::Failure("picture too large");
    }
    return detail::ToBitmap(image);
}

Result<Bitmap> Bitmap::Load(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return Result<Bitmap>::Failure("cannot open " + path);
    const QByteArray bytes = file.readAll();
    return Decode({reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
}

Result<std::vector<std::uint8_t>> Bitmap::EncodePng() const {
    if (IsNull()) return Result<std::vector<std::uint8_t>>::Failure("empty bitmap");
    const QImage image = detail::ImageView(*this);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return Result<std::vector<std::uint8_t>>::Failure("PNG encoding failed");
    return std::vector<std::uint8_t>(png.begin(), png.end());
}

namespace detail {

Bitmap ToBitmap(const QImage& source) {
    // The image is converted to Qt's premultiplied ARGB32, whose bytes match the bitmap's layout.
    // Each row is then copied through its scan line. A too-large image yields a null bitmap, and
    // the loop then copies nothing.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Bitmap bitmap(image.width(), image.height());
    for (int y = 0; y < bitmap.Height(); ++y) {
        std::memcpy(bitmap.Bits() + static_cast<std::size_t>(y) * bitmap.Stride(), image.constScanLine(y),
                    static_cast<std::size_t>(bitmap.Stride()));
    }
    return bitmap;
}

QImage ImageView(const Bitmap& bitmap) {
    // The QImage points straight at the bitmap's bytes.
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_ARGB32_Premultiplied);
}

}  // namespace detail

}  // namespace plat
