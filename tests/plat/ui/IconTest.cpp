/*
 * Checks that LoadIcon hands out one cached 48×48 bitmap per known id, with transparent corners
 * and an opaque centre, and returns nullptr for other ids. It also checks that the stock system
 * icons are non-null after InitWindowSystem. Finally it passes those same pointers to a window
 * through WM_SETICON and WM_GETICON, and to the tray through TrayIcon::Notify.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "plat/ui/App.h"
#include "plat/ui/Icon.h"
#include "plat/ui/Shell.h"
#include "plat/ui/Window.h"

namespace plat {
namespace {

// Takes the top byte of a packed pixel, which these tests read as alpha: 0 is fully transparent
// and 255 fully opaque.
std::uint32_t Alpha(std::uint32_t argb) { return argb >> 24; }

TEST(IconTest, ProgramAndTrayIconsAreSharedPicturesWithTransparentCorners) {
    // Each icon's raw bytes go in as one vector, and the set drops duplicates, so a final size of
    // 3 shows that no two ids share a picture.
    std::set<std::vector<std::uint8_t>> distinct;
    for (const int id : {128, 149, 151}) {
        const Bitmap* icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        // A second load must return the very same pointer, so the loader caches icons and keeps
        // ownership of them.
        EXPECT_EQ(LoadIcon(id), icon) << id;
        ASSERT_EQ(icon->Width(), 48);
        ASSERT_EQ(icon->Height(), 48);
        EXPECT_EQ(Alpha(icon->Pixel(0, 0)), 0u) << id;
        EXPECT_EQ(Alpha(icon->Pixel(47, 47)), 0u) << id;
        EXPECT_EQ(Alpha(icon->Pixel(24, 24)), 255u) << id;
        // The copied range is Stride() times Height() bytes, so any padding at the end of each row
        // is compared as well.
        distinct.emplace(icon->Bits(), icon->Bits() + icon->Stride() * icon->Height());
    }
    EXPECT_EQ(distinct.size(), 3u);
    // 150 lies between two known ids yet loads nothing, so lookup is by exact id rather than by
    // range.
    EXPECT_EQ(LoadIcon(150), nullptr);
    EXPECT_EQ(LoadIcon(kFirstSystemIconId), nullptr);
}

TEST(IconTest, SystemIconsComeFromTheStockPictures) {
    InitWindowSystem();
    for (const int id : {IDI_QUESTION, IDI_ERROR, IDI_WARNING, IDI_INFORMATION}) {
        const Bitmap* icon = LoadIcon(id);
        ASSERT_NE(icon, nullptr) << id;
        EXPECT_FALSE(icon->IsNull()) << id;
    }
}

TEST(IconTest, WindowsKeepTheirBigAndSmallIcon) {
    InitWindowSystem();
    Window window;
    ASSERT_TRUE(window.Create({"", WS_POPUP, 0, Rect::FromSize(0, 0, 50, 50)}));
    const Bitmap* icon = LoadIcon(128);
    // The first set of each size returns 0 because no icon was there before; WM_SETICON answers
    // with the icon it replaces.
    EXPECT_EQ(window.SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(window.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon)), 0);
    // Replacing the small icon hands back the one it replaced, while the big icon stays as it was.
    EXPECT_EQ(window.SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(LoadIcon(149))),
              reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(window.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(icon));
    EXPECT_EQ(window.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(LoadIcon(149)));
}

TEST(IconTest, TheTrayTakesTheLoadedIcons) {
    InitWindowSystem();
    Window window;
    ASSERT_TRUE(window.Create({"", WS_POPUP, 0, Rect::FromSize(0, 0, 50, 50)}));
    // Only hWnd, uID, uFlags and hIcon are filled in, and NIF_ICON is the only flag.
    NOTIFYICONDATA data;
    data.hWnd = window.GetSafeHwnd();
    data.uID = 1;
    data.uFlags = NIF_ICON;
    data.hIcon = LoadIcon(128);
    ASSERT_TRUE(TrayIcon::Notify(NIM_ADD, data));
    data.hIcon = LoadIcon(151);
    ASSERT_TRUE(TrayIcon::Notify(NIM_MODIFY, data));
    // The modify targets the same hWnd and uID, so the tray still lists one entry rather than two.
    ASSERT_EQ(test::TrayIcons().size(), 1u);
    EXPECT_TRUE(test::TrayIcons()[0].hasIcon);
    // Deleting the icon leaves the shared tray list empty for later tests.
    EXPECT_TRUE(TrayIcon::Notify(NIM_DELETE, data));
}

}  // namespace
}  // namespace plat
