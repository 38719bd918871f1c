/*
 * Checks a palette bitmap class across its main operations. Create lays out rows padded to four
 * bytes, with a palette whose size follows the depth. Pixels of 1, 4 and 8 bits are written and
 * read without disturbing their neighbours. BlendPalette moves palette entries toward a colour,
 * and Draw copies the pixels at their own size onto a device context. Each test builds its own
 * object, and Create must succeed before any pixel or palette call.
 */
#include "skin/tooltip/CCeXDib.h"

#include <gtest/gtest.h>

#include "plat/ui/DC.h"

namespace {

// One expected layout: stride is the bytes in a row after padding, and palette is the number of
// palette entries.
struct DepthCase {
    int width, height, bits;
    int stride;
    int palette;

    friend void PrintTo(const DepthCase& c, std::ostream* out)
    {
        *out << c.width << 'x' << c.height << 'x' << c.bits;
    }
};

class CCeXDibDepths : public testing::TestWithParam<DepthCase> {};

TEST_P(CCeXDibDepths, RowsArePaddedToFourBytes)
{
    const DepthCase c = GetParam();
    CCeXDib dib;
    ASSERT_TRUE(dib.Create(c.width, c.height, c.bits));
    EXPECT_EQ(dib.Stride(), c.stride);
    // The image size counts the padding of every row, not just the pixel bytes.
    EXPECT_EQ(dib.ImageSize(), static_cast<std::size_t>(c.stride * c.height));
    EXPECT_EQ(dib.PaletteSize(), c.palette);
}

// Worked strides: 10 pixels at 1 bit need 2 bytes, padded to 4. 33 at 1 bit need 5, giving 8. 9 at
// 4 bits need 5, giving 8. 5 at 24 bits need 15, giving 16. 3 at 32 bits are already 12. Depths 1,
// 4 and 8 carry 2, 16 and 256 entries, and 24 and 32 carry none.
INSTANTIATE_TEST_SUITE_P(Cases, CCeXDibDepths,
                         testing::Values(DepthCase{10, 3, 1, 4, 2}, DepthCase{33, 1, 1, 8, 2}, DepthCase{3, 2, 4, 4, 16},
                                         DepthCase{9, 2, 4, 8, 16}, DepthCase{5, 2, 8, 8, 256}, DepthCase{5, 1, 24, 16, 0},
                                         DepthCase{3, 1, 32, 12, 0}));

TEST(CCeXDib, RefusesOtherDepthsAndSizes)
{
    CCeXDib dib;
    // Depths 0, 2, 16 and 64 are refused, as are a zero width and a negative height.
    for (int bits : {0, 2, 16, 64})
        EXPECT_FALSE(dib.Create(4, 4, bits)) << bits;
    EXPECT_FALSE(dib.Create(0, 4, 8));
    EXPECT_FALSE(dib.Create(4, -1, 8));
}

TEST(CCeXDib, PackedPixelsKeepTheirNeighbours)
{
    for (int bits : {1, 4, 8}) {
        CCeXDib dib;
        ASSERT_TRUE(dib.Create(11, 3, bits));
        // top is the largest value one pixel holds: 1, 15 or 255.
        const std::uint32_t top = (1u << bits) - 1;
        for (int x = 0; x < 11; ++x)
            dib.SetPixel(x, 1, static_cast<std::uint32_t>(x) % (top + 1));
        dib.SetPixel(4, 1, top);
        // A column past the width must be dropped rather than wrapping into the following row.
        dib.SetPixel(99, 1, top);  // outside: ignored
        for (int x = 0; x < 11; ++x)
            EXPECT_EQ(dib.GetPixel(x, 1), x == 4 ? top : static_cast<std::uint32_t>(x) % (top + 1)) << bits << " " << x;
        // The rows above and below stay zero, so writes stay inside their own row.
        EXPECT_EQ(dib.GetPixel(4, 0), 0u);
        EXPECT_EQ(dib.GetPixel(4, 2), 0u);
    }
}

TEST(CCeXDib, BlendPaletteMovesEveryEntryTowardsTheColour)
{
    CCeXDib dib;
    ASSERT_TRUE(dib.Create(2, 2, 1));
    dib.SetPaletteColor(0, plat::RGB(0, 0, 0));
    dib.SetPaletteColor(1, plat::RGB(200, 100, 50));
    // Each channel moves halfway and rounds down: 0 and 255 give 127, and 200, 100, 50 give 227,
    // 177, 152.
    dib.BlendPalette(plat::RGB(255, 255, 255), 50);
    EXPECT_EQ(dib.GetPaletteColor(0), plat::RGB(127, 127, 127));
    EXPECT_EQ(dib.GetPaletteColor(1), plat::RGB(227, 177, 152));
    dib.BlendPalette(plat::RGB(10, 20, 30), 250);  // more than 100 counts as 100
    EXPECT_EQ(dib.GetPaletteColor(0), plat::RGB(10, 20, 30));
    EXPECT_EQ(dib.GetPaletteColor(1), plat::RGB(10, 20, 30));
}

TEST(CCeXDib, DrawBlitsPaletteColoursUnscaled)
{
    CCeXDib dib;
    ASSERT_TRUE(dib.Create(3, 2, 4));
    dib.SetPaletteColor(5, plat::RGB(10, 200, 30));
    dib.SetPixel(2, 1, 5);
    plat::Bitmap target(6, 6);
    plat::DC dc(target);
    dc.FillSolidRect({0, 0, 6, 6}, plat::RGB(255, 255, 255));
    dib.Draw(dc, 1, 2);
    // Pixel (2,1) drawn at offset (1,2) lands at (3,3), as the opaque form of colour 10,200,30.
    EXPECT_EQ(target.Pixel(3, 3), 0xFF0AC81Eu);
    EXPECT_EQ(target.Pixel(1, 2), 0xFF000000u);  // palette entry 0
    // The 3x2 picture covers x 1 to 3 and y 2 to 3, so these points lie just past its right and
    // bottom edges, which shows no scaling.
    EXPECT_EQ(target.Pixel(4, 3), 0xFFFFFFFFu);  // outside the picture
    EXPECT_EQ(target.Pixel(1, 4), 0xFFFFFFFFu);
}

}  // namespace
