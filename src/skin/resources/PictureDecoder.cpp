/*
 * Turns encoded picture bytes into premultiplied BGRA bitmaps with stb_image. The header is read
 * first so that oversized pictures are refused. The pixels are then decoded at the requested
 * channel count, widened to RGBA when there are fewer, and finally premultiplied and reordered by
 * PremultipliedFromRgba.
 */
#include "skin/resources/PictureDecoder.h"

#include <climits>
#include <memory>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
// stb_image also refuses any side longer than 32768 pixels, on top of the pixel-count limit
// checked below.
#define STBI_MAX_DIMENSIONS (1 << 15)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

plat::Bitmap PremultipliedFromRgba(int width, int height, std::span<const std::uint8_t> rgba)
{
    plat::Bitmap bitmap(width, height);
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // A bitmap that could not be made, or fewer input bytes than width × height × 4, yields an
    // empty bitmap.
    if (bitmap.IsNull() || rgba.size() < count * 4)
        return plat::Bitmap();
    std::uint8_t* out = bitmap.Bits();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* s = &rgba[i * 4];
        std::uint8_t* d = &out[i * 4];
        const unsigned a = s[3];
        // Opaque pixels skip the multiply; otherwise red 200 at alpha 128 becomes 200 × 128 / 255
        // = 100.
        if (a == 255) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        } else {
            d[0] = static_cast<std::uint8_t>(s[2] * a / 255);
            d[1] = static_cast<std::uint8_t>(s[1] * a / 255);
            d[2] = static_cast<std::uint8_t>(s[0] * a / 255);
        }
        d[3] = static_cast<std::uint8_t>(a);
    }
    return bitmap;
}

plat::Result<plat::Bitmap> DecodePicture(std::span<const std::uint8_t> bytes, int channels)
{
    using Failure = plat::Result<plat::Bitmap>;
    if (channels < 1 || channels > 4)
        return Failure::Failure("a picture has 1 to 4 channels");
    // stb_image takes an int length, so inputs beyond INT_MAX are refused before the cast below.
    if (bytes.empty() || bytes.size() > INT_MAX)
        return Failure::Failure("no picture data");
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    int width = 0;
    int height = 0;
    int stored = 0;
    if (!stbi_info_from_memory(data, length, &width, &height, &stored))
        return Failure::Failure(stbi_failure_reason());
    // Checked in 64 bits from the header alone, so an 8192 × 8192 picture (64 Mi pixels) is
    // refused without being decoded.
    if (static_cast<std::int64_t>(width) * height > kMaxPicturePixels)
        return Failure::Failure("the picture is too large");
    // stbi_image_free releases the decoded buffer on every return path.
    const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &width, &height, &stored, channels),
                                                          stbi_image_free);
    if (!pixels)
        return Failure::Failure(stbi_failure_reason());

    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (channels == 4)
        return PremultipliedFromRgba(width, height, {pixels.get(), count * 4});
    // Fewer channels: grey stands for all three colours, and without alpha the picture is opaque.
    std::vector<std::uint8_t> rgba(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
        // stb_image returns exactly `channels` bytes per pixel when a count is requested, so that
        // is the source stride.
        const stbi_uc* s = pixels.get() + i * static_cast<std::size_t>(channels);
        std::uint8_t* d = &rgba[i * 4];
        const bool grey = channels <= 2;
        d[0] = s[0];
        d[1] = grey ? s[0] : s[1];
        d[2] = grey ? s[0] : s[2];
        // Grey with alpha takes its alpha from the second byte; one and three channels become
        // fully opaque.
        d[3] = channels == 2 ? s[1] : 255;
    }
    return PremultipliedFromRgba(width, height, rgba);
}
