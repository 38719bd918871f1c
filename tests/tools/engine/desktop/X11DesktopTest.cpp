// The engine's X display side on a private Xvfb, against a test window of our own.
#include <gtest/gtest.h>

#include <QImage>

#include <optional>

#include "EngineLog.h"
#include "X11Desktop.h"
#include "app/HotkeyText.h"
#include "desktop/DesktopTestLayout.h"
#include "desktop/ScreenSearch.h"
#include "desktop/TestWindowProcess.h"
#include "support/PrivateDisplay.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using namespace std::chrono_literals;
using Morvane::ButtonAction;
using Morvane::MouseButton;
using Morvane::Picture;
using Morvane::ScreenPoint;

// A picture that repeats nowhere in itself, with every channel between 20 and 235 so that a
// copy changed by up to 20 stays in range.
Picture Pattern(int size)
{
    // Fills a size×size picture in which each pixel's colour comes from its index multiplied by a
    // fixed odd constant, with wraparound in 32 bits; three different byte ranges of that product
    // pick the red, green and blue channels, so neighbouring pixels differ.
    Picture picture {size, size, std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        const std::uint32_t hash = static_cast<std::uint32_t>(i) * 2654435761u;
        // Each channel is 20 plus a value from 0 to 215, which keeps it between 20 and 235; alpha
        // is always opaque.
        picture.pixels[i] = 0xFF000000 | (20 + (hash >> 8) % 216) << 16 | (20 + (hash >> 16) % 216) << 8 | (20 + (hash >> 24) % 216);
    }
    return picture;
}

bool Save(const Picture& picture, const std::string& path)
{
    // The QImage uses the vector's memory as it is and does not copy it, so the image is saved
    // while the picture is still alive.
    QImage image(reinterpret_cast<const uchar*>(picture.pixels.data()), picture.width, picture.height, QImage::Format_ARGB32);
    return image.save(QString::fromStdString(path), "PNG");
}

class X11DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display_.Get())
            GTEST_SKIP() << "no Xvfb to run a private display";
        // This comes before the desktop is opened and before the test window is started.
        desktoptest::UseDisplay(display_.Name());
        desktop_ = Morvane::OpenX11Desktop(engineLog_);
        ASSERT_TRUE(desktop_);
        // The window is started with this 24×24 pattern, which the picture search later expects to
        // find on the screen at kPictureAt.
        ASSERT_TRUE(Save(Pattern(24), picturePath_));
        ASSERT_TRUE(window_.Start(scratch_.Path() + "window.log", picturePath_, 1500)) << Log();
    }

    // Closes the desktop first; otherwise the test window, declared last, would be destroyed
    // before it.
    void TearDown() override { desktop_.reset(); }

    std::string Log() const { return window_.Log(); }
    std::vector<std::string> Lines() const { return window_.Lines(); }
    bool Saw(const std::string& line) const { return window_.Saw(line); }
    std::string FieldText() const { return window_.FieldText(); }

    // The display's keyboard map, every symbol of every code.
    std::string KeyboardMap() const
    {
        int first = 0, last = 0, perCode = 0;
        XDisplayKeycodes(display_.Get(), &first, &last);
        // Returns perCode symbols for each code from first to last, which gives the loop's bound
        // below; the block is freed with XFree.
        KeySym* map = XGetKeyboardMapping(display_.Get(), static_cast<KeyCode>(first), last - first + 1, &perCode);
        std::string text;
        for (int i = 0; i < (last - first + 1) * perCode; ++i)
            text += std::to_string(map[i]) + " ";
        XFree(map);
        return text;
    }

    Picture Screen() const
    {
        // An oversized region from the origin, clipped to the screen, so the whole screen is
        // captured.
        auto screen = desktop_->Capture({0, 0, 10000, 10000});
        EXPECT_TRUE(screen);
        return screen ? *screen : Picture {};
    }

    test::PrivateDisplay display_;
    test::ScratchFolder scratch_;
    Morvane::CEngineLog engineLog_ {scratch_.Path()};
    std::unique_ptr<Morvane::IDesktop> desktop_;
    std::string picturePath_ = scratch_.Path() + "pattern.png";
    desktoptest::TestWindowProcess window_;
};

TEST_F(X11DesktopTest, TypesChineseAndLatinTextIntoTheFocusedField)
{
    // Letters with and without Shift, Latin-1 and other letters no key of the map types,
    // Chinese; then one character at a time, as a macro with a delay between them types.
    const std::string before = KeyboardMap();
    // Mixes ASCII, Latin-1, letters from outside Latin-1, a symbol, full-width punctuation and
    // Chinese, so the typing must also cover characters with no key in the map.
    const std::string text = "Hello, 世界! Grüße ÆØÅ ✓ 1+2=3 你好，这是一个测试。";
    desktop_->Type(text);
    EXPECT_TRUE(test::WaitUntil([&] { return FieldText() == text; }, 20s, 20ms)) << FieldText();
    // Typed one call at a time, so each call must finish its own character without relying on the
    // next one.
    const char* const more[] = {"再", "见", " ", "o", "k"};
    for (const char* character : more)
        desktop_->Type(character);
    EXPECT_TRUE(test::WaitUntil([&] { return FieldText() == text + "再见 ok"; }, 20s, 20ms)) << FieldText();
    // The key codes lent go back to the map once nothing more is typed.
    EXPECT_NE(KeyboardMap(), before);
    // The map changed while the text was typed and must return to its starting state within 5 s.
    EXPECT_TRUE(test::WaitUntil([&] { return KeyboardMap() == before; }, 5s, 50ms));
}

TEST_F(X11DesktopTest, FindsTheRedSquareAndClicksDragsAndTurnsTheWheelThere)
{
    // An exact search, with tolerance 0, for pure red; it must hit the square's top left corner,
    // which is the main window's position plus the square's offset inside it.
    const auto red = Morvane::FindColor(Screen(), 0xFF0000, 0);
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, (ScreenPoint {kMainAt.x + kSquaresAt.x, kMainAt.y + kSquaresAt.y}));

    desktop_->Move(red->x + 5, red->y + 7);
    EXPECT_EQ(desktop_->Pointer(), (ScreenPoint {red->x + 5, red->y + 7}));
    desktop_->Button(MouseButton::Left, ButtonAction::Click);
    // The window logs the square's name, the point inside the square and the button number; here 5
    // 7 and 1 for the left button.
    EXPECT_TRUE(Saw("clicked red 5 7 1")) << Log();
    EXPECT_TRUE(Saw("released red 5 7 1")) << Log();

    // A drag from the red square to the green one, with the right button.
    desktop_->MoveBy(1, 1);
    desktop_->Button(MouseButton::Right, ButtonAction::Down);
    // After MoveBy(1, 1) the pointer is at 6,8 inside red, and the right button is logged as 2.
    EXPECT_TRUE(Saw("clicked red 6 8 2")) << Log();
    // Moves one square width plus the gap to the right, so x stays 6 inside the green square,
    // while y goes from 8 to 10.
    desktop_->MoveBy(kSquareSize + kSquareGap, 2);
    desktop_->Button(MouseButton::Right, ButtonAction::Up);
    EXPECT_TRUE(Saw("released green 6 10 2")) << Log();

    // Two steps up and then one down; the wait below expects exactly 2 "wheel up" lines and 1
    // "wheel down" line.
    desktop_->Wheel(2);
    desktop_->Wheel(-1);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            const auto lines = Lines();
            return std::count(lines.begin(), lines.end(), "wheel up") == 2 &&
                   std::count(lines.begin(), lines.end(), "wheel down") == 1;
        },
        5s, 10ms))
        << Log();

    // Only lines written after this point count. The min keeps the starting iterator inside the
    // vector if the log has fewer lines than before.
    const std::size_t before = Lines().size();
    desktop_->Button(MouseButton::Left, ButtonAction::Double);
    EXPECT_TRUE(test::WaitUntil(
        [&] {
            const auto lines = Lines();
            // A double click must give two left releases at the same spot in green.
            return std::count(lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())), lines.end(),
                              "released green 6 10 1") == 2;
        },
        5s, 10ms))
        << Log();
}

TEST_F(X11DesktopTest, FindsThePictureExactlyAndAChangedCopyOnlyWithTolerance)
{
    const ScreenPoint shown {kMainAt.x + kPictureAt.x, kMainAt.y + kPictureAt.y};
    const auto exact = Morvane::LoadPicture(picturePath_);
    ASSERT_TRUE(exact) << exact.Error();
    Picture screen;
    // Polls until the picture is found exactly at its place; the capture that matched stays in
    // `screen` for the searches below.
    ASSERT_TRUE(test::WaitUntil(
        [&] {
            screen = Screen();
            return Morvane::FindPicture(screen, *exact, 0) == shown;
        },
        5s, 50ms));

    // Each channel 10 away from what the screen shows, up or down by pixel.
    Picture changed = *exact;
    for (std::size_t i = 0; i < changed.pixels.size(); ++i) {
        // Odd pixels gain 10 in every channel and even pixels lose 10. Since the channels run from
        // 20 to 235, the results stay between 10 and 245, with no carry into a neighbouring
        // channel or into alpha.
        const std::uint32_t step = i % 2 ? 0x0A0A0A : 0;
        changed.pixels[i] = i % 2 ? changed.pixels[i] + step : changed.pixels[i] - 0x0A0A0A;
    }
    const std::string changedPath = scratch_.Path() + "changed.png";
    ASSERT_TRUE(Save(changed, changedPath));
    const auto loaded = Morvane::LoadPicture(changedPath);
    ASSERT_TRUE(loaded) << loaded.Error();
    // Every channel is off by 10, so an exact search fails, while a tolerance of 10 accepts it; a
    // difference equal to the tolerance therefore counts as a match.
    EXPECT_EQ(Morvane::FindPicture(screen, *loaded, 0), std::nullopt);
    EXPECT_EQ(Morvane::FindPicture(screen, *loaded, 10), shown);

    // A capture of the picture's region alone is the picture.
    const auto region = desktop_->Capture({shown.x, shown.y, 24, 24});
    ASSERT_TRUE(region);
    // The capture gives back the very pixels of the file, with alpha included.
    EXPECT_EQ(region->pixels, exact->pixels);
}

TEST_F(X11DesktopTest, CapturesAreClippedToTheScreen)
{
    struct Case {
        Morvane::ScreenRect region;
        std::optional<std::pair<int, int>> size;
    } const cases[] = {
        {{630, 470, 50, 50}, std::pair {10, 10}}, {{-5, -5, 10, 10}, std::pair {5, 5}}, {{640, 0, 10, 10}, std::nullopt},
        {{0, 0, 0, 10}, std::nullopt},            {{0, 0, 640, 480}, std::pair {640, 480}},
    };
    // The screen is 640×480. For example, 630,470 with size 50 keeps 10×10; -5,-5 with size 10
    // keeps 5×5; a region at x 640 or one of zero width gives no picture.
    for (const Case& c : cases) {
        const auto picture = desktop_->Capture(c.region);
        ASSERT_EQ(picture.has_value(), c.size.has_value()) << c.region.x << "," << c.region.y;
        if (picture) {
            EXPECT_EQ(std::pair(picture->width, picture->height), *c.size);
            // The pixel count always matches width × height after clipping.
            EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(picture->width) * picture->height);
        }
    }
    // The red square's corner, through a capture that starts there.
    const auto corner = desktop_->Capture({kMainAt.x + kSquaresAt.x, kMainAt.y + kSquaresAt.y, 2, 2});
    ASSERT_TRUE(corner);
    // Four opaque pure red pixels from the square's corner.
    EXPECT_EQ(corner->pixels, std::vector<std::uint32_t>(4, 0xFFFF0000));
}

TEST_F(X11DesktopTest, WaitsForTheSecondWindowAndActivatesIt)
{
    // The first window with this exact title in the list, or none.
    auto windowTitled = [&](const std::string& title) -> std::optional<Morvane::WindowInfo> {
        for (const auto& window : desktop_->Windows()) {
            if (window.title == title)
                return window;
        }
        return std::nullopt;
    };
    const auto main = windowTitled(kMainTitle);
    ASSERT_TRUE(main);
    // With no window manager, the rect is the window's own placement, with no frame.
    EXPECT_EQ(main->rect, (Morvane::ScreenRect {kMainAt.x, kMainAt.y, kMainSize.x, kMainSize.y}));
    EXPECT_FALSE(main->className.empty());
    ASSERT_TRUE(desktop_->ActiveWindow());
    EXPECT_EQ(desktop_->ActiveWindow()->title, kMainTitle);

    std::optional<Morvane::WindowInfo> second;
    // The second window shows up some time after the main one, so the test waits up to 10 s for
    // it.
    ASSERT_TRUE(test::WaitUntil([&] { return (second = windowTitled(kSecondTitle)).has_value(); }, 10s, 50ms));
    EXPECT_TRUE(desktop_->Activate(second->id));
    EXPECT_TRUE(Saw("active " + std::string(kSecondTitle))) << Log();
    EXPECT_TRUE(test::WaitUntil([&] { return desktop_->ActiveWindow() && desktop_->ActiveWindow()->id == second->id; }, 5s));
    // Raised: the topmost of the list.
    EXPECT_EQ(desktop_->Windows().back().id, second->id);

    EXPECT_TRUE(desktop_->Activate(main->id));
    EXPECT_TRUE(test::WaitUntil([&] { return desktop_->Windows().back().id == main->id; }, 5s));
    // An id for which no window exists is refused.
    EXPECT_FALSE(desktop_->Activate(0x7FFFFFF));
}

// The test plays the window manager: it publishes the EWMH lists and takes the requests.
TEST_F(X11DesktopTest, WithAWindowManagerItsListsAreReadAndActivationIsAskedOfIt)
{
    std::vector<Morvane::WindowInfo> windows;
    // Once both test windows are listed, the ids can be told apart by title.
    ASSERT_TRUE(test::WaitUntil([&] { return (windows = desktop_->Windows()).size() == 2; }, 10s, 50ms));
    const unsigned long main = windows[0].title == kMainTitle ? windows[0].id : windows[1].id;
    const unsigned long second = main == windows[0].id ? windows[1].id : windows[0].id;

    Display* x = display_.Get();
    const Window root = DefaultRootWindow(x);
    // Format-32 properties pass through Xlib as arrays of long, hence the unsigned long ids.
    auto setWindows = [&](Window on, const char* name, std::vector<unsigned long> ids) {
        XChangeProperty(x, on, XInternAtom(x, name, False), XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(ids.data()), static_cast<int>(ids.size()));
    };
    const Window check = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
    // The EWMH check: the root names a window, and that window names itself.
    setWindows(root, "_NET_SUPPORTING_WM_CHECK", {check});
    setWindows(check, "_NET_SUPPORTING_WM_CHECK", {check});
    // Listed from bottom to top: second, then main, which is the order Windows() must return.
    setWindows(root, "_NET_CLIENT_LIST_STACKING", {second, main});
    setWindows(root, "_NET_ACTIVE_WINDOW", {second});
    unsigned long extents[] = {2, 3, 20, 4};  // left, right, top, bottom
    XChangeProperty(x, main, XInternAtom(x, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(extents), 4);
    // Only one client may select SubstructureRedirect on the root, so by taking it the test stands
    // where a window manager would.
    XSelectInput(x, root, SubstructureRedirectMask);
    // Flushes the properties to the server before the desktop reads them.
    XSync(x, False);

    windows = desktop_->Windows();
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].id, second);
    EXPECT_EQ(windows[1].id, main);
    // The frame is added to the rect: x minus left 2, y minus top 20, width plus 2+3 and height
    // plus 20+4.
    EXPECT_EQ(windows[1].rect, (Morvane::ScreenRect {kMainAt.x - 2, kMainAt.y - 20, kMainSize.x + 5, kMainSize.y + 24}));
    ASSERT_TRUE(desktop_->ActiveWindow());
    EXPECT_EQ(desktop_->ActiveWindow()->id, second);

    ASSERT_TRUE(desktop_->Activate(main));
    XEvent event {};
    // With a window manager present, activation arrives as a ClientMessage on the test's
    // connection and does not act on the window directly.
    EXPECT_TRUE(test::WaitUntil([&] { return XCheckTypedEvent(x, ClientMessage, &event); }, 5s, 10ms));
    EXPECT_EQ(event.xclient.message_type, XInternAtom(x, "_NET_ACTIVE_WINDOW", False));
    EXPECT_EQ(event.xclient.window, main);
    EXPECT_EQ(event.xclient.data.l[0], 2);  // a pager's request
    // Removes the check window, which the test's connection created.
    XDestroyWindow(x, check);
}

TEST_F(X11DesktopTest, TheClipboardGoesBothWays)
{
    // Another program's text, asked of it.
    EXPECT_TRUE(test::WaitUntil([&] { return desktop_->Clipboard() == std::string(kWindowClipboard); }, 5s, 50ms));

    // The engine's text, pasted into the window's field and read by a second engine.
    const std::string text = "粘贴 pasted ✓ Ünïcode";
    // Once it has been set, the engine's own Clipboard() gives the same text back.
    ASSERT_TRUE(desktop_->SetClipboard(text));
    EXPECT_EQ(desktop_->Clipboard(), text);
    // A second engine, with its own log, must get the text from the first one.
    Morvane::CEngineLog otherLog {scratch_.Path()};
    const auto other = Morvane::OpenX11Desktop(otherLog);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->Clipboard(), text);
    // Ctrl+V, so the window pastes from the clipboard into its field.
    desktop_->Key({'V', HOTKEYF_CONTROL}, Morvane::KeyAction::Press);
    EXPECT_TRUE(test::WaitUntil([&] { return FieldText() == text; }, 5s, 20ms)) << Log();

    // Once another program takes the clipboard, the engine serves it no longer.
    ASSERT_TRUE(other->SetClipboard("the other's"));
    // After another program takes ownership, the first engine reads the other program's text.
    EXPECT_TRUE(test::WaitUntil([&] { return desktop_->Clipboard() == std::string("the other's"); }, 5s, 20ms));
}

}  // namespace
