#pragma once

#include <cstdint>
#include <vector>

#include "plat/ui/Bitmap.h"
#include "plat/ui/Types.h"

namespace plat {
class DC;
}

// A device-independent bitmap of 1, 4, 8, 24 or 32 bits per pixel: rows bottom-up, each
// padded to 4 bytes, and a palette of 2, 16 or 256 entries for the indexed depths.
class CCeXDib {
public:
    CCeXDib() = default;
    virtual ~CCeXDib() = default;

    // False for another depth or a size that is not positive; the old contents stay then.
    bool Create(int width, int height, int bits);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bits_; }
    int Stride() const { return ((width_ * bits_ + 31) / 32) * 4; }
    std::size_t ImageSize() const { return static_cast<std::size_t>(Stride()) * static_cast<std::size_t>(height_); }
    int PaletteSize() const { return static_cast<int>(palette_.size()); }

    void SetPaletteColor(int index, plat::COLORREF color);
    plat::COLORREF GetPaletteColor(int index) const;
    // Palette index (indexed depths) or colour (24 and 32 bits) of the pixel; y counts from the top.
    void SetPixel(int x, int y, std::uint32_t value);
    std::uint32_t GetPixel(int x, int y) const;
    // Moves every palette entry `percent` (at most 100) of the way towards `color`.
    void BlendPalette(plat::COLORREF color, int percent);

    // Copies the pixels into a 32-bit section and blits it unscaled, opaque, at (x, y).
    void Draw(plat::DC& dc, int x, int y);

private:
    plat::COLORREF ColorAt(int x, int y) const;

    int width_ = 0;
    int height_ = 0;
    int bits_ = 0;
    std::vector<plat::COLORREF> palette_;
    std::vector<std::uint8_t> pixels_;
    plat::Bitmap section_;
};
