/*
 * Keeps pixels in a bottom-up, 4-byte-padded DIB layout with a palette for the indexed depths.
 * Draw converts each pixel to an opaque 32-bit colour in a section bitmap and then blits that
 * section. Create must come first: it sizes the palette, the pixel buffer and the section, and the
 * pixel accessors clip to the size it set.
 */
#include "skin/tooltip/CCeXDib.h"

#include <algorithm>

#include "plat/ui/DC.h"

bool CCeXDib::Create(int width, int height, int bits)
{
    if (width <= 0 || height <= 0)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    width_ = width;
    height_ = height;
    bits_ = bits;
    // 2, 16 or 256 entries for 1, 4 and 8 bits; none for 24 and 32, where each pixel holds its own
    // colour.
    palette_.assign(bits <= 8 ? (1u << bits) : 0u, 0);
    // Width 10 at 4 bits is 40 bits, rounded up to 64, so each row takes 8 bytes.
    pixels_.assign(ImageSize(), 0);
    section_ = plat::Bitmap(width, height);
    return true;
}

void CCeXDib::SetPaletteColor(int index, plat::COLORREF color)
{
    if (index >= 0 && index < PaletteSize())
        palette_[static_cast<std::size_t>(index)] = color & 0xFFFFFF;
}

plat::COLORREF CCeXDib::GetPaletteColor(int index) const
{
    return (index >= 0 && index < PaletteSize()) ? palette_[static_cast<std::size_t>(index)] : 0;
}

void CCeXDib::SetPixel(int x, int y, std::uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    // Rows are stored bottom-up, so y counted from the top maps to row height − 1 − y.
    std::uint8_t* row = &pixels_[static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(Stride())];
    switch (bits_) {
    case 1:
    case 4:
    case 8: {
        const int perByte = 8 / bits_;
        // The leftmost pixel sits in the highest bits: at 4 bits, x = 2 is byte 1 at shift 4 and x
        // = 3 is byte 1 at shift 0.
        const int shift = (perByte - 1 - x % perByte) * bits_;
        const auto mask = static_cast<std::uint8_t>(((1u << bits_) - 1) << shift);
        std::uint8_t& byte = row[x / perByte];
        byte = static_cast<std::uint8_t>((byte & ~mask) | ((value << shift) & mask));
        break;
    }
    default: {
        // 24 and 32 bits store blue, green and red in that order; the fourth byte at 32 bits is
        // left untouched.
        std::uint8_t* p = row + x * (bits_ / 8);
        p[0] = static_cast<std::uint8_t>(plat::GetBValue(value));
        p[1] = static_cast<std::uint8_t>(plat::GetGValue(value));
        p[2] = static_cast<std::uint8_t>(plat::GetRValue(value));
        break;
    }
    }
}

std::uint32_t CCeXDib::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const std::uint8_t* row = &pixels_[static_cast<std::size_t>(height_ - 1 - y) * static_cast<std::size_t>(Stride())];
    if (bits_ <= 8) {
        const int perByte = 8 / bits_;
        const int shift = (perByte - 1 - x % perByte) * bits_;
        return (row[x / perByte] >> shift) & ((1u << bits_) - 1);
    }
    const std::uint8_t* p = row + x * (bits_ / 8);
    return plat::RGB(p[2], p[1], p[0]);
}

plat::COLORREF CCeXDib::ColorAt(int x, int y) const
{
    const std::uint32_t value = GetPixel(x, y);
    // Indexed depths look the index up in the palette; deeper ones already hold a colour.
    return bits_ <= 8 ? GetPaletteColor(static_cast<int>(value)) : value;
}

void CCeXDib::BlendPalette(plat::COLORREF color, int percent)
{
    const int p = std::clamp(percent, 0, 100);
    // Integer steps towards the target: 200 towards 100 at 4 percent gives 200 + (−100 × 4) / 100
    // = 196.
    const auto towards = [p](int from, int to) { return from + (to - from) * p / 100; };
    for (plat::COLORREF& entry : palette_) {
        entry = plat::RGB(towards(plat::GetRValue(entry), plat::GetRValue(color)),
                          towards(plat::GetGValue(entry), plat::GetGValue(color)),
                          towards(plat::GetBValue(entry), plat::GetBValue(color)));
    }
}

void CCeXDib::Draw(plat::DC& dc, int x, int y)
{
    if (section_.IsNull())
        return;
    // Every pixel is rewritten on each Draw, so any palette or pixel change since the last draw
    // shows.
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            const plat::COLORREF c = ColorAt(column, row);
            // Alpha is forced to 255, so the blit is opaque.
            section_.SetPixel(column, row,
                              0xFF000000u | (static_cast<std::uint32_t>(plat::GetRValue(c)) << 16) |
                                  (static_cast<std::uint32_t>(plat::GetGValue(c)) << 8) | plat::GetBValue(c));
        }
    }
    plat::DC source(section_);
    dc.BitBlt(x, y, width_, height_, source, 0, 0);
}
