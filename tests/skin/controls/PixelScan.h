#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "plat/ui/Bitmap.h"
#include "plat/ui/Types.h"
#include "skin/SkinTestDialog.h"

namespace test {

// 0xRRGGBB of a COLORREF, as test::Rgb reads pixels.
constexpr std::uint32_t RgbOf(plat::COLORREF color)
{
    return (static_cast<std::uint32_t>(plat::GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(plat::GetGValue(color)) << 8) | static_cast<std::uint32_t>(plat::GetBValue(color));
}

// Whether two 0xRRGGBB colours differ by at most `tolerance` in every channel.
inline bool Near(std::uint32_t a, std::uint32_t b, int tolerance = 3)
{
    for (int shift : {0, 8, 16}) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
            return false;
    }
    return true;
}

// The smallest rectangle around the pixels of `area` that have exactly `rgb`; empty when
// there are none.
inline plat::Rect InkBounds(const plat::Bitmap& shot, const plat::Rect& area, std::uint32_t rgb)
{
    plat::Rect ink{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            if (Rgb(shot, x, y) != rgb)
                continue;
            ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
        }
    }
    return ink.IsEmpty() ? plat::Rect{} : ink;
}

}  // namespace test
