/*
 * Checks the image cache over an in-memory skin archive. It covers how LoadImageRect completes
 * rectangles, that LoadImage decodes once and shares the entry, that failures cache nothing, that
 * held entries survive Clear, and that LoadImageFromFile replaces an entry. Each fixture test
 * loads a fresh archive into the CResourceManager singleton and clears the CImageManager singleton
 * before and after, because both outlive single tests. Separate tests cover how RGBA becomes
 * premultiplied pixels, the decoder's refusal of oversized PNG headers, and DrawImage blending.
 */
#include "skin/resources/CImageManager.h"

#include <gtest/gtest.h>

#include "plat/ui/App.h"
#include "plat/ui/DC.h"
#include "skin/resources/CResourceManager.h"
#include "skin/resources/PictureDecoder.h"
#include "skin/SkinArchiveFixture.h"

namespace {

class CImageManagerTest : public testing::Test {
protected:
    // Sets up the window system once for the whole suite rather than per test.
    static void SetUpTestSuite() { plat::InitWindowSystem(); }

    void SetUp() override
    {
        // SetupBg.png is 550 by 274 and opaque; Half.png is 4 by 2 at alpha 0x80, with an 8 by 4
        // @2x companion of the same colour.
        const auto archive = test::MakeSkinArchive(
            scratch_, {{"Skin.xml", "<TalvenXML/>"}},
            {{"SetupBg.png", test::SolidPng(550, 274, 0xFF26AA5E)},
             {"Half.png", test::SolidPng(4, 2, 0x80C86400)},
             {"Half@2x.png", test::SolidPng(8, 4, 0x80C86400)}});
        ASSERT_FALSE(archive.empty());
        CResourceManager::Instance().LoadFromMemory(archive, test::kTestPassword);
        // Clearing after the load drops entries cached from an earlier archive.
        images().Clear();
    }
    void TearDown() override { images().Clear(); }

    static CImageManager& images() { return CImageManager::Instance(); }

    test::ScratchFolder scratch_;
};

struct PixelCase {
    std::uint8_t r, g, b, a;
    std::uint32_t stored;  // 0xAARRGGBB as in the bitmap

    // Lets gtest print a case as r,g,b@a; the unary plus prints the bytes as numbers, not
    // characters.
    friend void PrintTo(const PixelCase& c, std::ostream* out)
    {
        *out << +c.r << ',' << +c.g << ',' << +c.b << '@' << +c.a;
    }
};

class PremultipliedPixels : public testing::TestWithParam<PixelCase> {};

TEST_P(PremultipliedPixels, FollowTheRoundingDownRule)
{
    const PixelCase c = GetParam();
    const std::uint8_t rgba[] = {c.r, c.g, c.b, c.a};
    // Each channel becomes c × a / 255 rounded down: 200 × 128 / 255 = 100.4 gives 100 and 100 ×
    // 128 / 255 = 50.2 gives 50.
    const plat::Bitmap bitmap = PremultipliedFromRgba(1, 1, rgba);
    ASSERT_FALSE(bitmap.IsNull());
    EXPECT_EQ(bitmap.Pixel(0, 0), c.stored);
    // The bytes as a DIB holds them: B, G, R, A.
    EXPECT_EQ(bitmap.Bits()[0], c.stored & 0xFF);
    EXPECT_EQ(bitmap.Bits()[2], (c.stored >> 16) & 0xFF);
}

// In the fourth case 128 × 1 / 255 is below one and gives 0, and in the fifth alpha 0 clears every
// channel.
INSTANTIATE_TEST_SUITE_P(Cases, PremultipliedPixels,
                         testing::Values(PixelCase{200, 100, 0, 128, 0x80643200},  // B 0, G 50, R 100
                                         PixelCase{200, 100, 7, 255, 0xFFC86407},
                                         PixelCase{255, 255, 255, 254, 0xFEFEFEFE},
                                         PixelCase{255, 1, 128, 1, 0x01010000},
                                         PixelCase{90, 80, 70, 0, 0x00000000}));

TEST_F(CImageManagerTest, LoadImageRectCompletesOnlyZeroEdgesThenTheCachedSizeWins)
{
    // Only zero edges are filled from the picture: left and top stay 0 and 31, right becomes 550
    // and bottom 31 + 274 = 305.
    plat::Rect rect{0, 31, 0, 0};
    ASSERT_TRUE(images().LoadImageRect("SetupBg.png", rect, 0, 1));
    EXPECT_EQ(rect, (plat::Rect{0, 31, 550, 305}));
    const auto image = images().GetImage("SetupBg.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rect, (plat::Rect{0, 31, 550, 305}));
    EXPECT_EQ(image->frameCount, 0);
    EXPECT_EQ(image->frameMode, 1);

    plat::Rect again{10, 10, 99, 99};
    // For a cached name the picture's size wins over the given right and bottom: 10,10 plus 550 by
    // 274 gives 560,284.
    ASSERT_TRUE(images().LoadImageRect("SetupBg.png", again, 8, 1));
    EXPECT_EQ(again, (plat::Rect{10, 10, 560, 284}));
    EXPECT_EQ(images().GetImage("SetupBg.png")->frameCount, 0);  // first load's values stay

    plat::Rect kept{2, 3, 40, 50};
    // For a new name with all four edges set, the rectangle is kept as given and frame count 8 is
    // stored.
    ASSERT_TRUE(images().LoadImageRect("Half.png", kept, 8, 1));
    EXPECT_EQ(kept, (plat::Rect{2, 3, 40, 50}));
    EXPECT_EQ(images().GetImage("Half.png")->frameCount, 8);
}

TEST_F(CImageManagerTest, LoadImageDecodesOnceAndRecordsTheWholePicture)
{
    ASSERT_TRUE(images().LoadImage("Half.png"));
    const auto image = images().GetImage("Half.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 2);
    // The rectangle covers the whole 4 by 2 picture.
    EXPECT_EQ(image->rect, (plat::Rect{0, 0, 4, 2}));
    EXPECT_EQ(image->name, "Half.png");
    // One device pixel to a point: the twice-as-large companion is not even read.
    EXPECT_EQ(image->bitmap.Detailed(), nullptr);
    EXPECT_EQ(image->bitmap.Pixel(3, 1), 0x80643200u);
    // A second load returns the same shared entry rather than a new one.
    ASSERT_TRUE(images().LoadImage("Half.png"));
    EXPECT_EQ(images().GetImage("Half.png"), image);
}

TEST_F(CImageManagerTest, FailuresCacheNothingSoTheNextCallTriesAgain)
{
    plat::Rect rect{};
    // Skin.xml exists but is no picture, Missing.png is absent, and half.png differs from Half.png
    // only in case, so each fails all three ways.
    for (const char* name : {"Skin.xml", "Missing.png", "half.png"}) {
        EXPECT_FALSE(images().LoadImage(name)) << name;
        EXPECT_FALSE(images().LoadImageRect(name, rect, 0, 1)) << name;
        EXPECT_FALSE(images().GetImage(name)) << name;
    }
    // The failing LoadImageRect calls leave the rectangle as it was.
    EXPECT_EQ(rect, plat::Rect{});
    // Remove reports whether an entry existed.
    EXPECT_FALSE(images().Remove("Missing.png"));
    ASSERT_TRUE(images().LoadImage("Half.png"));
    EXPECT_TRUE(images().Remove("Half.png"));
    EXPECT_FALSE(images().GetImage("Half.png"));
}

TEST_F(CImageManagerTest, AnEntryInUseOutlivesItsRemoval)
{
    ASSERT_TRUE(images().LoadImage("Half.png"));
    // GetImage hands out shared ownership, so Clear drops only the cache's reference and the held
    // bitmap stays usable.
    const auto held = images().GetImage("Half.png");
    images().Clear();
    EXPECT_EQ(held->bitmap.Width(), 4);
}

TEST_F(CImageManagerTest, LoadImageFromFileReplacesTheCachedPicture)
{
    ASSERT_TRUE(images().LoadImage("Half.png"));
    const auto png = test::SolidPng(3, 5, 0x80102030);
    // PNG bytes are written under a .bmp name and still load, so the content, not the extension,
    // decides the decoding.
    const std::string path = scratch_.Write("background.bmp", std::string(png.begin(), png.end()));
    int width = 0;
    int height = 0;
    // The fourth argument is the channel count; with 4, colour 0x10,0x20,0x30 at alpha 0x80
    // premultiplies down to 0x08,0x10,0x18, and width and height are written back.
    ASSERT_TRUE(images().LoadImageFromFile(path, "Half.png", 4, width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 5);
    const auto image = images().GetImage("Half.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rect, (plat::Rect{0, 0, 3, 5}));
    EXPECT_EQ(image->bitmap.Pixel(0, 0), 0x80081018u);

    // Three channels: the same colours, opaque.
    ASSERT_TRUE(images().LoadImageFromFile(path, "Half.png", 3, width, height));
    EXPECT_EQ(images().GetImage("Half.png")->bitmap.Pixel(2, 4), 0xFF102030u);

    // A failure leaves nothing under the name.
    EXPECT_FALSE(images().LoadImageFromFile(scratch_.Path() + "none.bmp", "Half.png", 4, width, height));
    EXPECT_FALSE(images().GetImage("Half.png"));
    const std::string junk = scratch_.Write("junk.bmp", "not a picture");
    EXPECT_FALSE(images().LoadImageFromFile(junk, "Junk", 4, width, height));
    // A channel count of 5 is refused even for a readable file.
    EXPECT_FALSE(images().LoadImageFromFile(path, "Junk", 5, width, height));
    EXPECT_FALSE(images().GetImage("Junk"));
}

TEST(PictureDecoder, RefusesHugePicturesBeforeDecoding)
{
    // A PNG header that claims 30000 x 30000 pixels and has no data behind it.
    auto png = test::SolidPng(1, 1, 0xFF000000);
    // Offsets 16 and 20 of a PNG hold the IHDR width and height as four-byte big-endian values, so
    // the file must reach past them.
    ASSERT_GT(png.size(), 24u);
    for (int i : {16, 20}) {
        png[i] = 0;
        png[i + 1] = 0;
        png[i + 2] = 0x75;
        png[i + 3] = 0x30;
    }
    const auto decoded = DecodePicture(png);
    EXPECT_FALSE(decoded);
    // An empty buffer is refused too.
    EXPECT_FALSE(DecodePicture({}));
}

TEST_F(CImageManagerTest, DrawImageBlendsWithPerPixelAlphaAndStretches)
{
    ASSERT_TRUE(images().LoadImage("Half.png"));
    const auto image = images().GetImage("Half.png");
    plat::Bitmap target(8, 4);
    plat::DC dc(target);
    dc.FillSolidRect({0, 0, 8, 4}, plat::RGB(0, 0, 255));
    // The 4 by 2 source is stretched over the 8 by 4 target; its colour is uniform, so any target
    // pixel shows the blend.
    ASSERT_TRUE(CImageManager::DrawImage(&image->bitmap, &dc, {0, 0, 8, 4}, {0, 0, 4, 2}));
    // Source over: premultiplied (100, 50, 0) at alpha 128 over opaque blue.
    const std::uint32_t p = target.Pixel(7, 3);
    // Each channel is src + dst × (255 − 128) / 255: red 100, green 50, blue 0 + 255 × 127 / 255 =
    // 127, and the result is opaque.
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 100, 1);
    EXPECT_NEAR(static_cast<int>((p >> 8) & 0xFF), 50, 1);
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 1);

    // A null bitmap or a null DC makes the call return false.
    EXPECT_FALSE(CImageManager::DrawImage(nullptr, &dc, {0, 0, 8, 4}, {0, 0, 4, 2}));
    EXPECT_FALSE(CImageManager::DrawImage(&image->bitmap, nullptr, {0, 0, 8, 4}, {0, 0, 4, 2}));
}

}  // namespace
