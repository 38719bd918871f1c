// The engine on an X display of its own (Xvfb): hotkeys grabbed, keys typed through XTest.
#include <gtest/gtest.h>

#include <thread>

#include "EngineTestSupport.h"
#include "support/PrivateDisplay.h"
#include "engine/MessageTypes.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace enginetest;
using test::PrivateDisplay;
using namespace VornProto;

bool KeyIsDown(Display* display, KeySym symbol)
{
    char keys[32];
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, symbol);
    return (keys[code / 8] >> (code % 8)) & 1;
}

TEST(EngineX11Test, HotkeysStartAndStopAMacroThatTypesOnTheDisplay)
{
    PrivateDisplay display;
    if (!display.Get())
        GTEST_SKIP() << "no Xvfb to run a private display";
    EngineUnderTest engine({"DISPLAY=" + display.Name()});
    ASSERT_TRUE(engine.Start());
    RawHost host;
    ASSERT_EQ(host.Register(engine.HostId()), 0);
    _EnableHotkey_R hotkeys;
    hotkeys.set_hotkey_type(0);
    hotkeys.set_stop_all_hotkey(0x7B);  // F12
    ASSERT_EQ(host.Request(MT_ENABLE_HOTKEY, hotkeys), 0);
    const std::string path = engine.Scratch().Write("typist.txt", "@id typist\n@begin Ctrl+F9\nkeydown Shift\ndelay 86400000\n");
    ASSERT_EQ(host.AddMacro(path, MDT_FILE_TEXT), 0);
    // A host that registers later hears nothing of the runs the hotkey starts: they are the
    // first host's, which added the macro.
    RawHost later;
    ASSERT_EQ(later.Register(engine.HostId()), 0);

    Display* x = display.Get();
    const auto press = [x](std::initializer_list<KeySym> symbols) {
        for (KeySym symbol : symbols)
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), True, CurrentTime);
        for (auto symbol = std::rbegin(symbols); symbol != std::rend(symbols); ++symbol)
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, *symbol), False, CurrentTime);
        XFlush(x);
    };
    // F9 without Ctrl is not the hotkey.
    press({XK_F9});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(host.Confirmations().empty());

    press({XK_Control_L, XK_F9});
    ASSERT_EQ(host.WaitForNotices(1).size(), 1u) << engine.LogText();
    EXPECT_EQ(host.Confirmations(), std::vector<std::string> {"typist"});
    EXPECT_TRUE(WaitUntil([&] { return KeyIsDown(x, XK_Shift_L); })) << "the macro's key did not reach the display";

    // Let go of the Shift the macro holds, or F12 would come as Shift+F12; then stop all.
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Shift_L), False, CurrentTime);
    press({XK_F12});
    const auto notices = host.WaitForNotices(2);
    ASSERT_EQ(notices.size(), 2u) << engine.LogText();
    EXPECT_EQ(notices[1].status, 4);
    EXPECT_TRUE(later.Confirmations().empty());
    EXPECT_TRUE(later.WaitForNotices(1, 0ms).empty());
}

}  // namespace
