#pragma once

#include <cstdint>
#include <span>

#include "plat/sys/Result.h"
#include "plat/ui/Bitmap.h"

// Decodes a picture (PNG, JPEG, BMP, GIF, ...) with stb_image, asking for `channels`
// (1 grey, 2 grey + alpha, 3 RGB, 4 RGBA), and converts it to a premultiplied bitmap.
// Pictures of more than kMaxPicturePixels are refused before they are decoded.
plat::Result<plat::Bitmap> DecodePicture(std::span<const std::uint8_t> bytes, int channels = 4);

constexpr std::int64_t kMaxPicturePixels = 32ll << 20;

// Straight RGBA to premultiplied BGRA: alpha 255 keeps the colour bytes as they are, any
// other alpha scales each colour byte by alpha / 255, rounding down.
plat::Bitmap PremultipliedFromRgba(int width, int height, std::span<const std::uint8_t> rgba);
