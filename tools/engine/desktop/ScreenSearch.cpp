#include "ScreenSearch.h"

#include <algorithm>
#include <cstdlib>

namespace Morvane {

namespace {

// Whether each of red, green and blue of `pixel` lies within `tolerance` of `wanted`'s.
// Written without branches so that loops over it vectorise.
inline bool Near(std::uint32_t pixel, std::uint32_t wanted, int tolerance)
{
    const int dr = static_cast<int>((pixel >> 16) & 0xFF) - static_cast<int>((wanted >> 16) & 0xFF);
    const int dg = static_cast<int>((pixel >> 8) & 0xFF) - static_cast<int>((wanted >> 8) & 0xFF);
    const int db = static_cast<int>(pixel & 0xFF) - static_cast<int>(wanted & 0xFF);
    return (std::abs(dr) <= tolerance) & (std::abs(dg) <= tolerance) & (std::abs(db) <= tolerance);
}

// The first index in [from, to) of `row` whose pixel is near `wanted`, or `to`. Whole blocks
// are tested with no early exit, which the compiler turns into vector code; only a block
// with a match is looked at pixel by pixel.
int FirstNear(const std::uint32_t* row, int from, int to, std::uint32_t wanted, int tolerance)
{
    constexpr int kBlock = 64;
    int x = from;
    for (; x + kBlock <= to; x += kBlock) {
        unsigned any = 0;
        for (int i = 0; i < kBlock; ++i)
            any |= Near(row[x + i], wanted, tolerance);
        if (any)
            break;
    }
    for (; x < to; ++x) {
        if (Near(row[x], wanted, tolerance))
            return x;
    }
    return to;
}

// Whether `needle` row `ny` matches `area` from `at`: every opaque needle pixel near the
// area pixel under it.
bool RowMatches(const std::uint32_t* at, const std::uint32_t* needle, int width, int tolerance)
{
    unsigned misses = 0;
    for (int i = 0; i < width; ++i)
        misses |= (needle[i] >> 24 != 0) & !Near(at[i], needle[i], tolerance);
    return misses == 0;
}

bool Usable(const Picture& picture)
{
    return picture.width > 0 && picture.height > 0 &&
           picture.pixels.size() == static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
}

}  // namespace

std::optional<ScreenPoint> FindColor(const Picture& area, std::uint32_t rgb, int tolerance)
{
    if (!Usable(area))
        return std::nullopt;
    tolerance = std::clamp(tolerance, 0, 255);
    for (int y = 0; y < area.height; ++y) {
        const std::uint32_t* row = area.pixels.data() + static_cast<std::size_t>(y) * area.width;
        if (const int x = FirstNear(row, 0, area.width, rgb, tolerance); x < area.width)
            return ScreenPoint {x, y};
    }
    return std::nullopt;
}

std::optional<ScreenPoint> FindPicture(const Picture& area, const Picture& needle, int tolerance)
{
    if (!Usable(area) || !Usable(needle) || needle.width > area.width || needle.height > area.height)
        return std::nullopt;
    tolerance = std::clamp(tolerance, 0, 255);
    // The first opaque pixel of the needle filters the places worth a full comparison.
    const auto opaque = std::find_if(needle.pixels.begin(), needle.pixels.end(), [](std::uint32_t p) { return p >> 24; });
    if (opaque == needle.pixels.end())
        return ScreenPoint {0, 0};
    const auto anchorIndex = static_cast<int>(opaque - needle.pixels.begin());
    const int anchorX = anchorIndex % needle.width;
    const int anchorY = anchorIndex / needle.width;

    const int lastX = area.width - needle.width;
    const int lastY = area.height - needle.height;
    for (int y = 0; y <= lastY; ++y) {
        const std::uint32_t* anchorRow = area.pixels.data() + static_cast<std::size_t>(y + anchorY) * area.width + anchorX;
        for (int x = 0;; ++x) {
            x = FirstNear(anchorRow, x, lastX + 1, *opaque, tolerance);
            if (x > lastX)
                break;
            bool matches = true;
            for (int ny = anchorY; ny < needle.height && matches; ++ny) {
                const std::uint32_t* at = area.pixels.data() + static_cast<std::size_t>(y + ny) * area.width + x;
                matches = RowMatches(at, needle.pixels.data() + static_cast<std::size_t>(ny) * needle.width, needle.width,
                                     tolerance);
            }
            if (matches)
                return ScreenPoint {x, y};
        }
    }
    return std::nullopt;
}

}  // namespace Morvane
