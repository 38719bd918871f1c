/*
 * Checks the drawing context against a Bitmap of premultiplied ARGB pixels: pixel layout and PNG
 * round trips, alpha blending, gradients, one-pixel frames and lines, viewport origin with
 * clipping and saved states, blits, oversized off-screen surfaces, text layout and rounded
 * regions. Each test draws through a DC wrapped around a Bitmap and reads the result back with
 * Pixel or Bits. At and ExpectNear split a pixel into channels and compare them within a
 * tolerance. Ink finds the bounding box of everything drawn on a known background.
 */
#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "plat/ui/Font.h"
#include "plat/ui/Region.h"

namespace plat {
namespace {

// One pixel's channels, each 0–255, held as plain ints for EXPECT_NEAR.
struct Argb {
    int a, r, g, b;
};

// Unpacks Pixel's 0xAARRGGBB value by shifting, so 0x80000080 gives a 128, r 0, g 0, b 128.
Argb At(const Bitmap& bmp, int x, int y) {
    const std::uint32_t v = bmp.Pixel(x, y);
    return {static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
            static_cast<int>(v & 0xFF)};
}

// Compares channel by channel. The default tolerance of 1 absorbs rounding in blends, and callers
// pass 0 where the value must be exact.
void ExpectNear(Argb got, Argb want, int tolerance = 1) {
    EXPECT_NEAR(got.a, want.a, tolerance);
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
}

// The box that holds every pixel differing from the background colour.
Rect Ink(const Bitmap& bmp, std::uint32_t background) {
    // Starts inverted, with left at the width and right at -1, so a bitmap with no ink returns an
    // empty box. Each differing pixel then widens it as a half-open range, so a single pixel at
    // (3,4) gives {3,4,4,5}.
    Rect r{bmp.Width(), bmp.Height(), -1, -1};
    for (int y = 0; y < bmp.Height(); ++y) {
        for (int x = 0; x < bmp.Width(); ++x) {
            if (bmp.Pixel(x, y) == background) continue;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    return r;
}

class DCTest : public ::testing::Test {
protected:
    void SetUp() override { InitWindowSystem(); }
};

TEST_F(DCTest, BitmapIsPremultipliedBgraTopDown) {
    // Two straight-alpha RGBA pixels for a 1×2 bitmap: row 0 is red at alpha 128 and row 1 is
    // opaque blue.
    const std::uint8_t rgba[] = {255, 0, 0, 128, 0, 0, 255, 255};  // half red, then blue
    const Bitmap bmp = Bitmap::FromStraightRgba(1, 2, rgba);
    const std::uint8_t* b = bmp.Bits();
    // Bits is top-down BGRA with colour premultiplied. Red 255 at alpha 128 becomes 128, so row 0
    // reads 0,0,128,128 and row 1 follows at byte 4.
    EXPECT_EQ((std::vector<int>{b[0], b[1], b[2], b[3]}), (std::vector<int>{0, 0, 128, 128}));
    EXPECT_EQ((std::vector<int>{b[4], b[5], b[6], b[7]}), (std::vector<int>{255, 0, 0, 255}));
    auto png = bmp.EncodePng();
    ASSERT_TRUE(png);
    auto back = Bitmap::Decode(*png);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Pixel(0, 0), bmp.Pixel(0, 0));
    // Three arbitrary bytes are not an image, so Decode yields an empty result.
    EXPECT_FALSE(Bitmap::Decode(std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(DCTest, AlphaBlendUsesPerPixelAndConstantAlpha) {
    struct Case {
        const char* name;
        std::uint32_t source;  // premultiplied ARGB
        std::uint8_t constant;
        std::uint8_t format;
        Argb expected;  // over opaque red
    };
    // The expected values match premultiplied source-over, out = src × k + dst × (1 − srcA × k /
    // 255) with k = constant / 255. For both halves, alpha 128 × 128/255 ≈ 64 and blue ≈ 64, which
    // leaves red at 255 × (1 − 64/255) ≈ 191. With format 0 the source counts as opaque and
    // replaces the red outright.
    const Case cases[] = {
        {"per-pixel half blue", 0x80000080u, 255, AC_SRC_ALPHA, {255, 127, 0, 128}},
        {"constant half green", 0xFF00FF00u, 128, AC_SRC_ALPHA, {255, 127, 128, 0}},
        {"both halves", 0x80000080u, 128, AC_SRC_ALPHA, {255, 191, 0, 64}},
        {"transparent source", 0x00000000u, 255, AC_SRC_ALPHA, {255, 255, 0, 0}},
        {"no source alpha: opaque", 0x80000080u, 255, 0, {255, 0, 0, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap target(4, 4);
        DC dc(target);
        // The red fill covers everything, so the untouched corner (0,0) checks that the blend
        // stayed inside {1,1,3,3}.
        dc.FillSolidRect({0, 0, 4, 4}, RGB(255, 0, 0));
        Bitmap source(2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) source.SetPixel(x, y, c.source);
        DC sourceDC(source);
        ASSERT_TRUE(dc.AlphaBlend({1, 1, 3, 3}, sourceDC, {0, 0, 2, 2}, {AC_SRC_OVER, 0, c.constant, c.format}));
        ExpectNear(At(target, 1, 1), c.expected);
        ExpectNear(At(target, 0, 0), {255, 255, 0, 0}, 0);
    }
    Bitmap target(2, 2);
    DC dc(target);
    Bitmap source(2, 2);
    DC sourceDC(source);
    EXPECT_FALSE(dc.AlphaBlend({0, 0, 2, 2}, sourceDC, {0, 0, 3, 3}, {}));  // source rect outside
}

TEST_F(DCTest, GradientHasExactEndsAndFlatBands) {
    Bitmap bmp(10, 100);
    DC dc(bmp);
    // The fill is vertical over 100 rows. With the 20 and 30 arguments, the test expects rows 0–20
    // to hold the start colour exactly, rows 69–99 the end colour, and a non-decreasing ramp
    // between them.
    dc.GradientFill({0, 0, 10, 100}, RGB(0, 0, 0), RGB(200, 100, 0), true, 20, 30);
    for (int y : {0, 19, 20}) ExpectNear(At(bmp, 5, y), {255, 0, 0, 0}, 0);
    for (int y : {69, 70, 99}) ExpectNear(At(bmp, 5, y), {255, 200, 100, 0}, 0);
    for (int y = 21; y < 70; ++y) EXPECT_GE(At(bmp, 5, y).r, At(bmp, 5, y - 1).r);
    EXPECT_GT(At(bmp, 5, 45).r, 0);
    EXPECT_LT(At(bmp, 5, 45).r, 200);

    Bitmap wide(50, 3);
    DC across(wide);
    // false runs the gradient across the width, and the first and last columns must match the two
    // colours exactly.
    across.GradientFill({0, 0, 50, 3}, RGB(10, 20, 30), RGB(250, 240, 230), false);
    ExpectNear(At(wide, 0, 1), {255, 10, 20, 30}, 0);
    ExpectNear(At(wide, 49, 1), {255, 250, 240, 230}, 0);
}

TEST_F(DCTest, FramesAndLinesAreOnePixelAndLinesLeaveOutTheirEnd) {
    Bitmap bmp(10, 10);
    DC dc(bmp);
    // FrameRect draws only the outline inside the half-open rectangle. (1,1) and (8,8) turn blue,
    // while (2,2) inside and (9,9) beyond the edge stay clear.
    dc.FrameRect({1, 1, 9, 9}, RGB(0, 0, 255));
    EXPECT_EQ(bmp.Pixel(1, 1), 0xFF0000FFu);
    EXPECT_EQ(bmp.Pixel(8, 8), 0xFF0000FFu);
    EXPECT_EQ(bmp.Pixel(2, 2), 0u);
    EXPECT_EQ(bmp.Pixel(9, 9), 0u);
    // The line covers x 2 to 6 and leaves out its end point at x 7.
    dc.DrawLine({2, 5}, {7, 5}, RGB(255, 0, 0));
    EXPECT_EQ(bmp.Pixel(2, 5), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(6, 5), 0xFFFF0000u);
    EXPECT_EQ(bmp.Pixel(7, 5), 0u);
}

TEST_F(DCTest, ViewportOriginClipAndSavedStates) {
    Bitmap bmp(20, 20);
    DC dc(bmp);
    // Saving before changing the origin and the clip lets RestoreDC bring both back.
    const int saved = dc.SaveDC();
    dc.SetViewportOrg({10, 10});
    // The clip is given in logical coordinates, so with origin 10,10 it covers device pixels
    // 10–11.
    dc.IntersectClipRect({0, 0, 2, 2});
    // The fill reaches device pixels 5–15, but only the clipped 2×2 square at 10,10 is painted, as
    // Ink shows.
    dc.FillSolidRect({-5, -5, 5, 5}, RGB(0, 255, 0));
    EXPECT_EQ(Ink(bmp, 0), (Rect{10, 10, 12, 12}));
    EXPECT_EQ(dc.GetClipBox(), (Rect{0, 0, 2, 2}));
    ASSERT_TRUE(dc.RestoreDC(saved));
    EXPECT_EQ(dc.GetViewportOrg(), (Point{0, 0}));
    dc.FillSolidRect({0, 0, 1, 1}, RGB(0, 255, 0));
    EXPECT_EQ(bmp.Pixel(0, 0), 0xFF00FF00u);
    // The first restore consumed the saved state, so restoring to it again fails.
    EXPECT_FALSE(dc.RestoreDC(saved));
}

TEST_F(DCTest, BlitsCopyPixelsAndScale) {
    Bitmap source(2, 1);
    source.SetPixel(0, 0, 0x80400000u);
    source.SetPixel(1, 0, 0xFF00FF00u);
    DC sourceDC(source);
    Bitmap target(4, 4);
    DC dc(target);
    dc.FillSolidRect({0, 0, 4, 4}, RGB(0, 0, 255));
    // BitBlt copies raw pixels, so the half-alpha source replaces the blue instead of mixing with
    // it.
    ASSERT_TRUE(dc.BitBlt(0, 0, 2, 1, sourceDC, 0, 0));
    EXPECT_EQ(target.Pixel(0, 0), 0x80400000u);  // alpha copied, not blended
    // Source {1,0,2,1} holds only the green pixel, stretched to fill rows 2–3. Row 1 keeps the
    // blue fill.
    ASSERT_TRUE(dc.StretchBlt({0, 2, 4, 4}, sourceDC, {1, 0, 2, 1}));
    EXPECT_EQ(target.Pixel(3, 3), 0xFF00FF00u);
    EXPECT_EQ(target.Pixel(3, 1), 0xFF0000FFu);
}

TEST_F(DCTest, AnOffScreenSurfaceLargerThanAnyScreenDrawsAndCopiesNothing) {
    Bitmap target(4, 4);
    DC dc(target);
    dc.FillSolidRect({0, 0, 4, 4}, RGB(0, 0, 255));
    // 40000 x 40000 points would be 6.4 GB of pixels: what a hostile skin's control size asks.
    DC offScreen(dc, Size{40000, 40000});
    offScreen.FillSolidRect({0, 0, 40000, 40000}, RGB(255, 0, 0));
    // Copying from the oversized surface fails and the target keeps its blue, while a 4×4 surface
    // made the same way copies normally below.
    EXPECT_FALSE(dc.BitBlt(0, 0, 4, 4, offScreen, 0, 0));
    EXPECT_EQ(target.Pixel(3, 3), 0xFF0000FFu);

    DC fitting(dc, Size{4, 4});
    fitting.FillSolidRect({0, 0, 4, 4}, RGB(255, 0, 0));
    ASSERT_TRUE(dc.BitBlt(0, 0, 4, 4, fitting, 0, 0));
    EXPECT_EQ(target.Pixel(3, 3), 0xFFFF0000u);
}

TEST_F(DCTest, TextIsCentredElidedAndMeasured) {
    // A 16-unit font. The later check that a measured line is 16 high ties line height to this
    // size.
    const Font font({"Microsoft Sans Serif", 16, FW_NORMAL, false, false});
    Bitmap bmp(200, 40);
    DC dc(bmp);
    dc.SelectFont(&font);
    dc.SetBkMode(TRANSPARENT);
    Rect whole{0, 0, 200, 40};
    dc.DrawText("Hi", whole, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const Rect ink = Ink(bmp, 0);
    ASSERT_FALSE(ink.IsEmpty());
    // The text counts as centred when the left and right margins match within 2 pixels.
    // Vertically, the ink's top plus bottom must lie near the 40-pixel height, with more slack for
    // glyph ascent and descent.
    EXPECT_NEAR(ink.left, 200 - ink.right, 2);
    EXPECT_NEAR(ink.top + ink.bottom, 40, 6);

    Rect calc{0, 0, 0, 0};
    // DT_CALCRECT only measures: it resizes calc to the text's extent, which must equal
    // GetTextExtent.
    dc.DrawText("Hi", calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(Size(calc.Width(), calc.Height()), dc.GetTextExtent("Hi"));
    EXPECT_EQ(calc.Height(), 16);
    Rect wrapped{0, 0, 30, 0};
    // At 30 pixels wide each word needs its own line, so the height is at least three lines of 16.
    dc.DrawText("aaaa bbbb cccc", wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(wrapped.Height(), 3 * 16);

    // Ellipsis: the text stays inside its rectangle and ends differently from plain clipping.
    const std::string longText = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    Bitmap elided(200, 20), clipped(200, 20);
    // Draws the same text twice, with and without DT_END_ELLIPSIS, into separate bitmaps. Both
    // must keep their ink within the 60-pixel box.
    for (auto [target, format] : {std::pair{&elided, DT_END_ELLIPSIS}, std::pair{&clipped, 0u}}) {
        DC d(*target);
        d.SelectFont(&font);
        d.SetBkMode(TRANSPARENT);
        Rect r{0, 0, 60, 20};
        d.DrawText(longText, r, DT_SINGLELINE | format);
        EXPECT_LE(Ink(*target, 0).right, 60);
    }
    bool differ = false;
    // Looks only at the last 20 columns of the box, where the ellipsis replaces the clipped
    // letters.
    for (int x = 40; x < 60 && !differ; ++x)
        for (int y = 0; y < 20 && !differ; ++y) differ = elided.Pixel(x, y) != clipped.Pixel(x, y);
    EXPECT_TRUE(differ);
}

TEST_F(DCTest, OpaqueTextFillsBehindAndPrefixIsDropped) {
    Bitmap a(100, 20), b(100, 20);
    {
        DC dc(a);
        // There is no SetBkMode call here, and the check on pixel (0,0) expects this blue to fill
        // the rectangle behind the text.
        dc.SetBkColor(RGB(0, 0, 255));
        Rect r{0, 0, 100, 20};
        dc.DrawText("&OK", r, DT_SINGLELINE);
    }
    {
        DC dc(b);
        dc.SetBkColor(RGB(0, 0, 255));
        Rect r{0, 0, 100, 20};
        dc.DrawText("OK", r, DT_SINGLELINE | DT_NOPREFIX);
    }
    EXPECT_EQ(a.Pixel(0, 0), 0xFF0000FFu);
    // 8000 bytes is the whole 100 × 20 × 4-byte bitmap. "&OK" with prefix handling must draw
    // exactly what "OK" draws with DT_NOPREFIX, so the ampersand leaves no visible mark.
    EXPECT_EQ(std::vector<std::uint8_t>(a.Bits(), a.Bits() + 8000), std::vector<std::uint8_t>(b.Bits(), b.Bits() + 8000));
}

TEST_F(DCTest, RoundRectRegionCutsCorners) {
    // Corners of radius about 10 are cut, so (0,0) and (39,29) fall outside while the edge
    // midpoints stay in. Bounds still reports the full rectangle.
    const Region round = Region::RoundRect({0, 0, 40, 30}, 10, 10);
    EXPECT_FALSE(round.Contains({0, 0}));
    EXPECT_FALSE(round.Contains({39, 29}));
    EXPECT_TRUE(round.Contains({20, 0}));
    EXPECT_TRUE(round.Contains({0, 15}));
    EXPECT_EQ(round.Bounds(), (Rect{0, 0, 40, 30}));
    // A 1×1 rounding leaves the corner pixel inside.
    const Region square = Region::RoundRect({0, 0, 40, 30}, 1, 1);
    EXPECT_TRUE(square.Contains({0, 0}));
    Region both = Region::FromRect({0, 0, 5, 5});
    // The second rectangle covers x 3–9 only in rows 0–1, so (9,1) is inside the union and (9,3)
    // is outside both rectangles.
    both.Union(Region::FromRect({3, 0, 10, 2}));
    EXPECT_TRUE(both.Contains({9, 1}));
    EXPECT_FALSE(both.Contains({9, 3}));
}

}  // namespace
}  // namespace plat
