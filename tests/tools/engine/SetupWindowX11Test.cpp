// The engine draws macros' settings windows into a host's pages on a private X display. The
// pages here are plain X windows of this process, as a host's page is to the engine.
#include <gtest/gtest.h>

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

    // A page at the screen's top left corner, so that its points are the screen's. It has
    // the keyboard, as the host's window has.
    Window MakePage(int width, int height)
    {
        const Window page = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, static_cast<unsigned>(width),
                                                static_cast<unsigned>(height), 0, 0, kPageColour);
        XMapRaised(x_, page);
        XSync(x_, False);
        XSetInputFocus(x_, page, RevertToParent, CurrentTime);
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

    // Opens the editor of `row` in a page at the screen's origin and types `key` over its
    // value, without Enter; returns once the editor shows it.
    void TypeWithoutEnter(Window page, int width, int row, KeySym key)
    {
        // On the name: a click anywhere on the row edits its value.
        Click(width / 4, Morvane::kSetupHeaderHeight + row * Morvane::kSetupRowHeight + Morvane::kSetupRowHeight / 2);
        plat::Bitmap before;
        ASSERT_TRUE(WaitUntil([&] { return CountColour(before = Shot(page), kEditorColour) > 0; })) << "no editor";
        Press({XK_Control_L, XK_a});
        Press({key});
        ASSERT_TRUE(WaitUntil([&] { return Differs(before, Shot(page), RowBox(row, width / 2, width)); }))
            << "nothing typed";
    }

    bool EditorCloses(Window page)
    {
        return WaitUntil([&] { return CountColour(Shot(page), kEditorColour) == 0; });
    }

    std::string StoreText() const { return test::ReadFileText(engine_->DataFolder() + "Talven/MorvaneVars.ini"); }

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

    // Saving keeps the edited value and the run's. Restoring, also in the middle of an edit,
    // brings back the macro's own values, shows and saves them.
    SaveOrRestore("counter", true);
    EXPECT_NE(StoreText().find("count=5"), std::string::npos) << StoreText();
    EXPECT_NE(StoreText().find("runs=1"), std::string::npos) << StoreText();
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(page, kWidth, 0, XK_8));
    SaveOrRestore("counter", false);
    EXPECT_TRUE(EditorCloses(page));
    EXPECT_TRUE(WaitUntil([&] { return !Differs(shown, Shot(page), valueBox(2)); })) << "runs is not back to 0";
    test::SaveShot(Shot(page), "engine-settings-restored.png");
    for (const char* restored : {"count=3", "runs=0"})
        EXPECT_NE(StoreText().find(restored), std::string::npos) << restored << "\n" << StoreText();
    _RunMacro_R again;
    again.set_macro_id("counter");
    ASSERT_EQ(host_->Request(MT_RUN_MACRO, again), 0);
    ASSERT_EQ(host_->WaitForNotices(4).size(), 4u);
    EXPECT_NE(engine_->LogText().find("count is 3, who is 世界"), std::string::npos) << engine_->LogText();

    // The last host leaves with its window open: the window goes, and the engine ends cleanly.
    engine_->ReleaseVerifyKey();
    ASSERT_EQ(host_->Unregister(), 0);
    EXPECT_EQ(engine_->Process().Wait(10s), std::optional<int>(0)) << engine_->LogText();
    EXPECT_TRUE(WaitUntil([&] { return Children(page).empty(); }));
}

// What takes a value typed into the list without Enter: each must, or the user's value is
// lost while the list still shows it.
enum class Trigger { Save, StartRequest, Hotkey, FocusElsewhere, PageHidden };

struct TriggerCase {
    const char* name;
    Trigger trigger;
    bool runs;  // the value shows in the run's log line; otherwise in the saved file
};

class TypedValueTest : public SetupWindowTest, public ::testing::WithParamInterface<TriggerCase> {};

TEST_P(TypedValueTest, IsTakenWithoutEnter)
{
    AddMacro("counter.txt", "@id counter\n@begin F9\n@var count = 3 | How far to count\nlog count is $count\n");
    _EnableHotkey_R hotkeys;
    hotkeys.set_hotkey_type(4);
    hotkeys.set_stop_all_hotkey(0);
    ASSERT_EQ(host_->Request(MT_ENABLE_HOTKEY, hotkeys), 0);
    constexpr int kWidth = 400;
    const Window page = MakePage(kWidth, 200);
    ASSERT_EQ(Show(page, "counter"), 0);
    ASSERT_TRUE(WaitForChild(page)) << engine_->LogText();
    ASSERT_TRUE(WaitUntil([&] {
        const plat::Bitmap shot = Shot(page);
        return CountColour(shot, kPageColour) == 0 && Ink(shot, RowBox(0, kWidth / 2, kWidth)) > 0;
    }));
    ASSERT_NO_FATAL_FAILURE(TypeWithoutEnter(page, kWidth, 0, XK_7));

    switch (GetParam().trigger) {
    case Trigger::Save:
        SaveOrRestore("counter", true);
        break;
    case Trigger::StartRequest:
        ASSERT_EQ(host_->Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("counter")), 0);
        break;
    case Trigger::Hotkey:
        Press({XK_F9});
        break;
    case Trigger::FocusElsewhere: {
        // The keyboard goes to another window, as when the host's own window is clicked.
        const Window elsewhere = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 450, 0, 50, 50, 0, 0, 0);
        XMapRaised(x_, elsewhere);
        XSync(x_, False);
        XSetInputFocus(x_, elsewhere, RevertToParent, CurrentTime);
        ASSERT_TRUE(EditorCloses(page));
        SaveOrRestore("counter", true);
        break;
    }
    case Trigger::PageHidden:
        // Another tab is chosen, and later this one again.
        XUnmapWindow(x_, page);
        XSync(x_, False);
        XMapRaised(x_, page);
        ASSERT_TRUE(EditorCloses(page));
        SaveOrRestore("counter", true);
        break;
    }

    if (GetParam().runs) {
        ASSERT_EQ(host_->WaitForNotices(2).size(), 2u) << engine_->LogText();
        EXPECT_NE(engine_->LogText().find("count is 7"), std::string::npos) << engine_->LogText();
    } else {
        EXPECT_NE(StoreText().find("count=7"), std::string::npos) << StoreText();
    }
}

INSTANTIATE_TEST_SUITE_P(Triggers, TypedValueTest,
                         ::testing::Values(TriggerCase {"Save", Trigger::Save, false},
                                           TriggerCase {"StartRequest", Trigger::StartRequest, true},
                                           TriggerCase {"Hotkey", Trigger::Hotkey, true},
                                           TriggerCase {"FocusElsewhere", Trigger::FocusElsewhere, false},
                                           TriggerCase {"PageHidden", Trigger::PageHidden, false}),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) { return info.param.name; });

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
