// The engine draws macros' settings windows into a host's pages on a private X display. The
// pages here are plain X windows of this process, as a host's page is to the engine.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "EngineTestSupport.h"
#include "support/PrivateDisplay.h"
#include "engine/MessageTypes.h"
#include "gui/SetupWindow.h"
#include "plat/ui/Bitmap.h"
#include "skin/SkinShots.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace enginetest;
using test::PrivateDisplay;
using namespace VornProto;

constexpr const char* kNameTitle = "可以自定义的内容";
constexpr const char* kValueTitle = "设置(单击修改)";
constexpr const char* kEmptyPrompt = "没有自定义的内容";
// The page's own background: wherever it shows, the settings window does not cover the page.
constexpr std::uint32_t kPageColour = 0x0A8ED8;
// The border of the value editor.
constexpr std::uint32_t kEditorColour = 0x4A90D9;

struct Box {
    int left, top, right, bottom;
};

// The header and the rows between `left` and `right` as the settings window lays them out,
// a little inside their lines.
Box HeaderBox(int left, int right)
{
    return {left + 2, 2, right - 2, Morvane::kSetupHeaderHeight - 2};
}
Box RowBox(int row, int left, int right)
{
    const int top = Morvane::kSetupHeaderHeight + row * Morvane::kSetupRowHeight;
    return {left + 2, top + 3, right - 2, top + Morvane::kSetupRowHeight - 3};
}

// Pixels in `box` dark enough to be text on the window's light background.
int Ink(const plat::Bitmap& shot, Box box)
{
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            const std::uint32_t pixel = shot.Pixel(x, y);
            const int luma = (299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) / 1000;
            ink += luma < 190;
        }
    }
    return ink;
}

int CountColour(const plat::Bitmap& shot, std::uint32_t rgb)
{
    int count = 0;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x)
            count += (shot.Pixel(x, y) & 0xFFFFFF) == rgb;
    }
    return count;
}

bool Differs(const plat::Bitmap& a, const plat::Bitmap& b, Box box)
{
    for (int y = box.top; y < box.bottom; ++y) {
        for (int x = box.left; x < box.right; ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return true;
        }
    }
    return false;
}

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class SetupWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        x_ = display_.Get();
        if (!x_)
            GTEST_SKIP() << "no Xvfb to run a private display";
        engine_.emplace(std::vector<std::string> {"DISPLAY=" + display_.Name()});
        ASSERT_TRUE(engine_->Start());
        host_.emplace();
        ASSERT_EQ(host_->Register(engine_->HostId()), 0);
    }

    void AddMacro(const std::string& name, const std::string& text)
    {
        ASSERT_EQ(host_->AddMacro(engine_->Scratch().Write(name, text), MDT_FILE_TEXT), 0) << engine_->LogText();
    }

    // A page at the screen's top left corner, so that its points are the screen's.
    Window MakePage(int width, int height)
    {
        const Window page = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, static_cast<unsigned>(width),
                                                static_cast<unsigned>(height), 0, 0, kPageColour);
        XMapRaised(x_, page);
        XSync(x_, False);
        return page;
    }

    // What a host's script page sends.
    int Show(Window page, const std::string& macroId)
    {
        _ShowSetupWindow_R request;
        request.set_hwnd(static_cast<std::int32_t>(page));
        request.set_left(0);
        request.set_top(0);
        request.set_right(0);
        request.set_bottom(0);
        request.set_macro_id(macroId);
        request.set_list_column_1(kNameTitle);
        request.set_list_column_2(kValueTitle);
        request.set_no_user_var_prompt(kEmptyPrompt);
        request.set_debug(false);
        return host_->Request(MT_SHOW_SETUP_WINDOW, request);
    }

    std::vector<Window> Children(Window page)
    {
        XSync(x_, False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(x_, page, &root, &parent, &children, &count))
            return {};
        std::vector<Window> found(children, children + count);
        if (children)
            XFree(children);
        return found;
    }

    // The engine's window in `page`, once there is one.
    std::optional<Window> WaitForChild(Window page)
    {
        if (!WaitUntil([&] { return !Children(page).empty(); }))
            return std::nullopt;
        return Children(page).front();
    }

    // Whether `window` lies at the page's origin with the given size.
    bool Fills(Window window, int width, int height)
    {
        XSync(x_, False);
        XWindowAttributes attributes;
        return XGetWindowAttributes(x_, window, &attributes) && attributes.x == 0 && attributes.y == 0 &&
               attributes.width == width && attributes.height == height && attributes.map_state == IsViewable;
    }

    // The page as it is on the screen, the engine's window in it included.
    plat::Bitmap Shot(Window page)
    {
        XSync(x_, False);
        XWindowAttributes attributes;
        XGetWindowAttributes(x_, page, &attributes);
        XImage* image = XGetImage(x_, page, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        plat::Bitmap shot(attributes.width, attributes.height);
        for (int y = 0; image && y < attributes.height; ++y) {
            for (int x = 0; x < attributes.width; ++x)
                shot.SetPixel(x, y, 0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        }
        if (image)
            XDestroyImage(image);
        return shot;
    }

    void Click(int x, int y)
    {
        XTestFakeMotionEvent(x_, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(x_, 1, True, CurrentTime);
        XTestFakeButtonEvent(x_, 1, False, CurrentTime);
        XFlush(x_);
    }

    void Press(std::initializer_list<KeySym> symbols)
    {
        for (KeySym symbol : symbols)
            XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, symbol), True, CurrentTime);
        for (auto symbol = std::rbegin(symbols); symbol != std::rend(symbols); ++symbol)
            XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, *symbol), False, CurrentTime);
        XFlush(x_);
    }

    void SaveOrRestore(const std::string& macroId, bool save)
    {
        _SaveOrRestroeVornUIAttr_R request;
        request.set_macro_id(macroId);
        request.set_is_save(save);
        ASSERT_EQ(host_->Request(MT_SAVE_OR_RESTORE_VORNUI_ATTR, request), 0);
    }

    PrivateDisplay display_;
    Display* x_ = nullptr;
    std::optional<EngineUnderTest> engine_;
    std::optional<RawHost> host_;
};

TEST_F(SetupWindowTest, VariablesFillThePageFollowItsSizeAndAreEditedInPlace)
{
    AddMacro("counter.txt",
             "@id counter\n"
             "@var count = 3 | How far to count\n"
             "@var who = 世界 | Whom to greet\n"
             "@var runs = 0\n"
             "log count is $count, who is $who\n"
             "set runs 1\n");
    const Window page = MakePage(500, 300);
    ASSERT_EQ(Show(page, "counter"), 0);
    const std::optional<Window> window = WaitForChild(page);
    ASSERT_TRUE(window) << engine_->LogText();
    EXPECT_TRUE(WaitUntil([&] { return Fills(*window, 500, 300); }));

    constexpr int kWidth = 620, kHeight = 360;
    XResizeWindow(x_, page, kWidth, kHeight);
    ASSERT_TRUE(WaitUntil([&] { return Fills(*window, kWidth, kHeight); })) << engine_->LogText();

    // The whole page covered; titles over two columns; a row of text for each variable.
    const auto valueBox = [&](int row) { return RowBox(row, kWidth / 2, kWidth); };
    plat::Bitmap shown;
    ASSERT_TRUE(WaitUntil([&] {
        shown = Shot(page);
        return CountColour(shown, kPageColour) == 0 && Ink(shown, valueBox(2)) > 0;
    }));
    test::SaveShot(shown, "engine-settings.png");
    EXPECT_GT(Ink(shown, HeaderBox(0, kWidth / 2)), 30);
    EXPECT_GT(Ink(shown, HeaderBox(kWidth / 2, kWidth)), 30);
    for (int row = 0; row < 3; ++row) {
        EXPECT_GT(Ink(shown, RowBox(row, 0, kWidth / 2)), 10) << "row " << row;
        EXPECT_GT(Ink(shown, valueBox(row)), 5) << "row " << row;
    }
    EXPECT_EQ(Ink(shown, RowBox(3, 0, kWidth)), 0) << "a fourth row";

    // A click on the first row opens its value's editor; what is typed reaches the next run.
    Click(kWidth * 3 / 4, Morvane::kSetupHeaderHeight + Morvane::kSetupRowHeight / 2);
    plat::Bitmap editing;
    ASSERT_TRUE(WaitUntil([&] { return CountColour(editing = Shot(page), kEditorColour) > 0; })) << "no editor";
    test::SaveShot(editing, "engine-settings-editing.png");
    Press({XK_Control_L, XK_a});
    Press({XK_5});
    Press({XK_Return});
    ASSERT_TRUE(WaitUntil([&] { return CountColour(Shot(page), kEditorColour) == 0; })) << "the editor stays";
    const plat::Bitmap edited = Shot(page);
    EXPECT_TRUE(Differs(shown, edited, valueBox(0)));
    _RunMacro_R run;
    run.set_macro_id("counter");
    ASSERT_EQ(host_->Request(MT_RUN_MACRO, run), 0);
    ASSERT_EQ(host_->WaitForNotices(2).size(), 2u);
    EXPECT_NE(engine_->LogText().find("count is 5, who is 世界"), std::string::npos) << engine_->LogText();
    // The run's `set` shows in the window too.
    EXPECT_TRUE(WaitUntil([&] { return Differs(edited, Shot(page), valueBox(2)); }));

    // Saving keeps the edited value; restoring shows what the file holds.
    SaveOrRestore("counter", true);
    const std::string store = engine_->DataFolder() + "Talven/MorvaneVars.ini";
    EXPECT_NE(test::ReadFileText(store).find("count=5"), std::string::npos) << test::ReadFileText(store);
    std::ofstream(store, std::ios::trunc) << "[counter]\ncount=9\n";
    const plat::Bitmap saved = Shot(page);
    SaveOrRestore("counter", false);
    EXPECT_TRUE(WaitUntil([&] { return Differs(saved, Shot(page), valueBox(0)); }));
    test::SaveShot(Shot(page), "engine-settings-restored.png");

    // The last host leaves with its window open: the window goes, and the engine ends cleanly.
    engine_->ReleaseVerifyKey();
    ASSERT_EQ(host_->Unregister(), 0);
    EXPECT_EQ(engine_->Process().Wait(10s), std::optional<int>(0)) << engine_->LogText();
    EXPECT_TRUE(WaitUntil([&] { return Children(page).empty(); }));
}

TEST_F(SetupWindowTest, OneWindowPerMacroThatGoesWithItsPageOrItsHost)
{
    AddMacro("plain.txt", "@id plain\nlog plain\n");
    const Window first = MakePage(400, 250);
    ASSERT_EQ(Show(first, "plain"), 0);
    ASSERT_TRUE(WaitForChild(first)) << engine_->LogText();

    // No variables: the titles and the prompt in the middle, no rows.
    plat::Bitmap empty;
    const Box middle {40, 125 - 20, 360, 125 + 20};
    ASSERT_TRUE(WaitUntil([&] {
        empty = Shot(first);
        return CountColour(empty, kPageColour) == 0 && Ink(empty, middle) > 0;
    }));
    test::SaveShot(empty, "engine-settings-empty.png");
    EXPECT_GT(Ink(empty, HeaderBox(0, 400)), 30);
    EXPECT_EQ(Ink(empty, RowBox(0, 0, 400)), 0);

    // Shown in another page, the window moves there; shown there again, it stays one.
    const Window second = MakePage(400, 250);
    ASSERT_EQ(Show(second, "plain"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Children(first).empty() && Children(second).size() == 1; }));
    const Window moved = Children(second).front();
    ASSERT_EQ(Show(second, "plain"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        const std::vector<Window> children = Children(second);
        return children.size() == 1 && children.front() != moved;
    }));

    // The page goes: the engine lets go of its window and carries on.
    XDestroyWindow(x_, second);
    XSync(x_, False);
    ASSERT_TRUE(WaitUntil([&] { return engine_->LogText().find("is gone") != std::string::npos; }));
    const Window third = MakePage(400, 250);
    ASSERT_EQ(Show(third, "plain"), 0);
    ASSERT_TRUE(WaitForChild(third)) << engine_->LogText();

    // Windows that are no pages are answered, and the macro's window stays where it is.
    for (const Window notAPage : {second, DefaultRootWindow(x_)})
        ASSERT_EQ(Show(notAPage, "plain"), 0);
    ASSERT_TRUE(WaitUntil([&] { return Occurrences(engine_->LogText(), "cannot go into window") == 2; }));
    EXPECT_EQ(Children(third).size(), 1u);

    // The host leaves: its windows go, and the engine stays for the next host.
    ASSERT_EQ(host_->Unregister(), 0);
    EXPECT_TRUE(WaitUntil([&] { return Children(third).empty(); }));
    EXPECT_FALSE(engine_->Process().Wait(0ms));
}

}  // namespace
