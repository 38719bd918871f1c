/*
 * Tests searching a picture for a colour or for a smaller picture, and loading a picture from a
 * file. A Picture holds its width, its height and its pixels as row-major 0xAARRGGBB values. The
 * helpers fill a picture, set one pixel, make a picture of varied colours and cut a part out of
 * another, and each test builds its areas and needles from them. A found place is the top-left
 * point of the match, and where every place matches, the result is (0, 0).
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "desktop/ScreenSearch.h"
#include "support/ScratchFolder.h"

namespace {

using Morvane::FindColor;
using Morvane::FindPicture;
using Morvane::Picture;
using Morvane::ScreenPoint;

// Full alpha; the colour cases add it to plain RGB values.
constexpr std::uint32_t kOpaque = 0xFF000000;

Picture Filled(int width, int height, std::uint32_t pixel)
{
    // The size is computed in size_t, so width times height does not overflow int.
    return {width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, pixel)};
}

void Set(Picture& picture, int x, int y, std::uint32_t pixel)
{
    // Row y starts y times width pixels in; no bounds are checked.
    picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = pixel;
}

// A picture no part of which repeats: each pixel its own colour.
Picture Noise(int width, int height, std::uint32_t seed)
{
    Picture picture = Filled(width, height, 0);
    for (std::size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = kOpaque | ((static_cast<std::uint32_t>(i) * 2654435761u + seed) & 0xFFFFFF);
    return picture;
}

Picture Cut(const Picture& from, int x, int y, int width, int height)
{
    // Copies row by row starting at (x, y) in from; the cases cut only from inside the area.
    Picture part = Filled(width, height, 0);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            Set(part, column, row, from.At(x + column, y + row));
    return part;
}

struct ColorCase {
    const char* what;
    std::uint32_t placed;  // put at (x, y) on a grey area
    int x, y;
    std::uint32_t wanted;
    int tolerance;
    std::optional<ScreenPoint> found;
};

TEST(FindColorTest, FindsTheFirstPixelWithinTheToleranceOfEachChannel)
{
    // Each case puts one pixel on a 100 by 70 area of 0x606060, which is 32 away from 0x808080 in
    // every channel. At tolerance 10, 0x8A768A is 10 above and 10 below 0x808080 and is found,
    // while 0x8B is 11 above 0x80 and is not. A tolerance of 1000 matches every pixel, so (0, 0)
    // wins over the placed one.
    const ColorCase cases[] = {
        {"exact, last pixel", 0xFF0000, 99, 69, 0xFF0000, 0, ScreenPoint {99, 69}},
        {"exact, in a block's middle", 0x00FF00, 37, 3, 0x00FF00, 0, ScreenPoint {37, 3}},
        {"alpha is not compared", 0x123456, 5, 5, 0xAB123456, 0, ScreenPoint {5, 5}},
        {"every channel at the tolerance", 0x8A768A, 70, 10, 0x808080, 10, ScreenPoint {70, 10}},
        {"one channel one beyond", 0x8B0000, 70, 10, 0x800000, 10, std::nullopt},
        {"a colour that is not there", 0x0000FF, 1, 1, 0xFF0000, 0, std::nullopt},
        {"the grey itself, first pixel", 0x808080, 0, 0, 0x808080, 0, ScreenPoint {0, 0}},
        {"tolerance above 255 is 255", 0x000000, 50, 50, 0xFFFFFF, 1000, ScreenPoint {0, 0}},
    };
    for (const ColorCase& c : cases) {
        // A fresh area for each case, so no pixel from an earlier case is left.
        Picture area = Filled(100, 70, kOpaque | 0x606060);
        Set(area, c.x, c.y, kOpaque | c.placed);
        EXPECT_EQ(FindColor(area, c.wanted, c.tolerance), c.found) << c.what;
    }
}

TEST(FindColorTest, AnEmptyOrInconsistentAreaHasNothing)
{
    EXPECT_EQ(FindColor(Picture {}, 0, 255), std::nullopt);
    // Width and height call for 4 pixels, but there is only 1.
    EXPECT_EQ(FindColor(Picture {2, 2, {kOpaque}}, 0, 255), std::nullopt);
}

TEST(FindPictureTest, FindsANeedleCutFromTheAreaOnlyWhereItIs)
{
    const Picture area = Noise(300, 200, 7);
    // At (268, 168) the 32 by 32 needle touches the area's right and bottom edges.
    for (const ScreenPoint at : {ScreenPoint {0, 0}, ScreenPoint {268, 168}, ScreenPoint {131, 77}}) {
        const Picture needle = Cut(area, at.x, at.y, 32, 32);
        EXPECT_EQ(FindPicture(area, needle, 0), at);
    }
}

TEST(FindPictureTest, ToleranceAndTransparentPixels)
{
    Picture area = Noise(120, 90, 3);
    Picture needle = Cut(area, 60, 40, 16, 12);
    // Brighter by 10 in every channel: found at 10, not at 9 nor 0.
    Picture changed = needle;
    // Each channel is raised by 10, except those above 0xF5, which end at 0xFF; so no channel
    // differs by more than 10.
    for (std::uint32_t& pixel : changed.pixels)
        pixel = kOpaque | (std::min(pixel & 0xFF0000, 0xF50000u) + 0x0A0000) | (std::min(pixel & 0xFF00, 0xF500u) + 0x0A00) |
                (std::min(pixel & 0xFF, 0xF5u) + 0x0A);
    EXPECT_EQ(FindPicture(area, changed, 10), (ScreenPoint {60, 40}));
    EXPECT_EQ(FindPicture(area, changed, 9), std::nullopt);
    EXPECT_EQ(FindPicture(area, changed, 0), std::nullopt);

    // Transparent pixels anywhere, the first row and the first pixel included, match anything.
    Picture holes = needle;
    for (int x = 0; x < holes.width; ++x)
        Set(holes, x, 0, 0x00FFFFFF);
    Set(holes, 5, 5, 0x00000000);
    // (15, 11) is the needle's last pixel.
    Set(holes, 15, 11, 0x00123456);
    EXPECT_EQ(FindPicture(area, holes, 0), (ScreenPoint {60, 40}));
    // ... but an opaque pixel that differs does not.
    Set(holes, 3, 3, kOpaque | (~holes.At(3, 3) & 0xFFFFFF));
    EXPECT_EQ(FindPicture(area, holes, 0), std::nullopt);

    // Entirely transparent: anywhere, so the first place.
    EXPECT_EQ(FindPicture(area, Filled(4, 4, 0), 0), (ScreenPoint {0, 0}));
}

TEST(FindPictureTest, ANeedleWhoseFirstRowMatchesInManyPlacesIsCheckedWhole)
{
    // A plain area with the needle's top row everywhere; only one place has its second row.
    Picture area = Filled(64, 64, kOpaque | 0x202020);
    // The needle's top row has the area's colour, so it matches at every place; its magenta second
    // row appears only at x 50 to 57 of row 61, which gives (50, 60).
    Picture needle = Filled(8, 2, kOpaque | 0x202020);
    for (int x = 0; x < 8; ++x)
        Set(needle, x, 1, kOpaque | 0xFF00FF);
    for (int x = 0; x < 8; ++x)
        Set(area, 50 + x, 61, kOpaque | 0xFF00FF);
    EXPECT_EQ(FindPicture(area, needle, 0), (ScreenPoint {50, 60}));
}

TEST(FindPictureTest, ANeedleLargerThanTheAreaOrEmptyIsNotFound)
{
    const Picture area = Noise(10, 10, 1);
    // A needle one pixel wider than the 10 by 10 area, then one taller, then an empty needle, then
    // an empty area.
    EXPECT_EQ(FindPicture(area, Noise(11, 2, 1), 0), std::nullopt);
    EXPECT_EQ(FindPicture(area, Noise(2, 11, 1), 0), std::nullopt);
    EXPECT_EQ(FindPicture(area, Picture {}, 0), std::nullopt);
    EXPECT_EQ(FindPicture(Picture {}, area, 0), std::nullopt);
}

class LoadPictureTest : public ::testing::Test {
protected:
    test::ScratchFolder scratch_;
};

TEST_F(LoadPictureTest, PngAndBmpKeepEveryPixelAndItsAlpha)
{
    QImage image(3, 2, QImage::Format_ARGB32);
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000, 0xFF123456, 0xFFFFFFFF};
    // i % 3 and i / 3 lay the six pixels out row by row, so 0x00000000 is the first pixel of row
    // 1.
    for (int i = 0; i < 6; ++i)
        image.setPixel(i % 3, i / 3, pixels[i]);
    for (const char* format : {"PNG", "BMP"}) {
        const std::string path = scratch_.Path() + "p." + format;
        ASSERT_TRUE(image.save(QString::fromStdString(path), format));
        const auto loaded = Morvane::LoadPicture(path);
        ASSERT_TRUE(loaded) << loaded.Error();
        EXPECT_EQ(loaded->width, 3);
        EXPECT_EQ(loaded->height, 2);
        std::vector<std::uint32_t> expected(std::begin(pixels), std::end(pixels));
        if (std::string(format) == "BMP")
            expected[3] = 0xFF000000;  // a 24-bit BMP has no alpha: the pixel is opaque black
        EXPECT_EQ(loaded->pixels, expected) << format;
    }
}

TEST_F(LoadPictureTest, RefusesWhatIsNoPictureDamagedOrHuge)
{
    const std::string missing = scratch_.Path() + "none.png";
    const std::string text = scratch_.Path() + "text.png";
    // Plain text under a .png name.
    std::ofstream(text) << "not a picture at all";
    // A PNG that claims 60000 x 60000 pixels and has none.
    const std::string huge = scratch_.Path() + "huge.png";
    {
        const unsigned char header[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,                            // signature
                                        0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60,  // size
                                        8, 6, 0, 0, 0, 0x80, 0xD2, 0x75, 0x42,                                 // RGBA, CRC
                                        0, 0, 0, 0, 'I', 'D', 'A', 'T', 0x35, 0xAF, 0x06, 0x1E,                // no pixels
                                        0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        std::ofstream(huge, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // A real PNG cut short in its pixel data.
    const std::string cut = scratch_.Path() + "cut.png";
    {
        QImage image(200, 200, QImage::Format_ARGB32);
        image.fill(0xFF336699);
        ASSERT_TRUE(image.save(QString::fromStdString(cut), "PNG"));
        // Halving the file's size cuts off its end.
        std::filesystem::resize_file(cut, std::filesystem::file_size(cut) / 2);
    }
    // Every file must be refused with an error that names its path and the given reason; the cut
    // file's empty reason is found in any error, so only its path is checked.
    for (const auto& [path, why] : {std::pair {missing, "no such file"}, std::pair {text, "not a PNG or BMP"},
                                    std::pair {huge, "too large"}, std::pair {cut, ""}}) {
        const auto loaded = Morvane::LoadPicture(path);
        ASSERT_FALSE(loaded) << path;
        EXPECT_NE(loaded.Error().find(why), std::string::npos) << loaded.Error();
        EXPECT_NE(loaded.Error().find(path), std::string::npos) << loaded.Error();
    }
}

}  // namespace
