#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "DesktopTypes.h"
#include "plat/sys/Result.h"

// Looking for a colour or a picture in what the screen shows. Points are relative to the
// area searched; the first match row by row, left to right, wins.
namespace Morvane {

// tolerance: the largest difference allowed in each of red, green and blue (0..255).
std::optional<ScreenPoint> FindColor(const Picture& area, std::uint32_t rgb, int tolerance);
// The top-left corner where `needle` shows in `area`; needle pixels with alpha 0 match anything.
std::optional<ScreenPoint> FindPicture(const Picture& area, const Picture& needle, int tolerance);

// Pictures larger than this many pixels are refused before they are decoded.
constexpr std::int64_t kMaxPictureFilePixels = 16ll << 20;

// A PNG or BMP file, 0xAARRGGBB.
plat::Result<Picture> LoadPicture(const std::string& path);

}  // namespace Morvane
