#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plat/sys/Result.h"

namespace plat {

// The most pixels a picture or an off-screen drawing surface may have (a quarter of a GiB):
// more than any screen shows, so larger sizes come from hostile input and are refused.
inline constexpr long long kMaxBitmapPixels = 64LL * 1024 * 1024;

// A 32-bit picture, premultiplied B,G,R,A bytes, top-down rows of Width() * 4 bytes: a
// Windows DIB section byte for byte.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height);  // fully transparent

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Stride() const { return width_ * 4; }
    bool IsNull() const { return width_ == 0 || height_ == 0; }
    std::uint8_t* Bits() { return bytes_.data(); }
    const std::uint8_t* Bits() const { return bytes_.data(); }

    // 0xAARRGGBB as stored (premultiplied).
    std::uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, std::uint32_t argb);

    // The same picture drawn with `ratio` times the pixels in each direction, for screens with
    // more than one device pixel to a point: drawing takes it there instead of scaling this
    // one up. Only a picture of exactly ratio x this size is taken.
    bool SetDetailed(Bitmap detailed, int ratio);
    const Bitmap* Detailed() const { return detailed_.get(); }
    int DetailRatio() const { return detailed_ ? detailRatio_ : 1; }

    // Straight (not premultiplied) R,G,B,A rows as image decoders give them.
    static Bitmap FromStraightRgba(int width, int height, std::span<const std::uint8_t> rgba);
    // Any picture format the platform decodes (PNG, BMP, JPEG).
    static Result<Bitmap> Decode(std::span<const std::uint8_t> bytes);
    static Result<Bitmap> Load(const std::string& path);
    Result<std::vector<std::uint8_t>> EncodePng() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<const Bitmap> detailed_;
    int detailRatio_ = 1;
};

}  // namespace plat
