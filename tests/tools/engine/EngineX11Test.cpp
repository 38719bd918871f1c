// The engine on an X display of its own (Xvfb): hotkeys grabbed, keys typed through XTest.
#include <gtest/gtest.h>

#include <optional>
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

// An engine on a private display.
class EngineX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display_.Get())
            GTEST_SKIP() << "no Xvfb to run a private display";
        engine_.emplace(std::vector<std::string> {"DISPLAY=" + display_.Name()});
        ASSERT_TRUE(engine_->Start());
    }

    // Registers `host` and enables its hotkeys, with F12 to stop all.
    void Join(RawHost& host, int mode)
    {
        ASSERT_EQ(host.Register(engine_->HostId()), 0);
        _EnableHotkey_R hotkeys;
        hotkeys.set_hotkey_type(mode);
        hotkeys.set_stop_all_hotkey(0x7B);
        ASSERT_EQ(host.Request(MT_ENABLE_HOTKEY, hotkeys), 0);
    }

    void Press(std::initializer_list<KeySym> symbols)
    {
        Display* x = display_.Get();
        for (KeySym symbol : symbols)
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, symbol), True, CurrentTime);
        for (auto symbol = std::rbegin(symbols); symbol != std::rend(symbols); ++symbol)
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, *symbol), False, CurrentTime);
        XFlush(x);
    }

    PrivateDisplay display_;
    std::optional<EngineUnderTest> engine_;
};

TEST_F(EngineX11Test, HotkeysStartAndStopAMacroThatTypesOnTheDisplay)
{
    RawHost host;
    Join(host, 0);
    const std::string path = engine_->Scratch().Write("typist.txt", "@id typist\n@begin Ctrl+F9\nkeydown Shift\ndelay 86400000\n");
    ASSERT_EQ(host.AddMacro(path, MDT_FILE_TEXT), 0);
    // A host that registers later hears nothing of the runs the hotkey starts: they are the
    // first host's, which added the macro.
    RawHost later;
    ASSERT_EQ(later.Register(engine_->HostId()), 0);

    // F9 without Ctrl is not the hotkey.
    Press({XK_F9});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(host.Confirmations().empty());

    Press({XK_Control_L, XK_F9});
    ASSERT_EQ(host.WaitForNotices(1).size(), 1u) << engine_->LogText();
    EXPECT_EQ(host.Confirmations(), std::vector<std::string> {"typist"});
    Display* x = display_.Get();
    EXPECT_TRUE(WaitUntil([&] { return KeyIsDown(x, XK_Shift_L); })) << "the macro's key did not reach the display";

    // Let go of the Shift the macro holds, or F12 would come as Shift+F12; then stop all.
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_Shift_L), False, CurrentTime);
    Press({XK_F12});
    const auto notices = host.WaitForNotices(2);
    ASSERT_EQ(notices.size(), 2u) << engine_->LogText();
    EXPECT_EQ(notices[1].status, 4);
    EXPECT_TRUE(later.Confirmations().empty());
    EXPECT_TRUE(later.WaitForNotices(1, 0ms).empty());
}

// Two copies of one package: both hosts add the same macro with the same hotkey.
TEST_F(EngineX11Test, OnePressOfAHotkeyTwoHostsChoseStartsOneRun)
{
    const std::string counter = engine_->Scratch().Write("counter.txt", "@id counter\n@begin F9\nlog tick\n");
    RawHost hosts[2];
    for (RawHost& host : hosts) {
        Join(host, 4);
        ASSERT_EQ(host.AddMacro(counter, MDT_FILE_TEXT), 0);
    }

    Press({XK_F9});
    ASSERT_EQ(hosts[0].WaitForNotices(2).size(), 2u) << engine_->LogText();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(hosts[0].Confirmations(), std::vector<std::string> {"counter"});
    EXPECT_TRUE(hosts[1].Confirmations().empty());
    EXPECT_TRUE(hosts[1].WaitForNotices(1, 0ms).empty());

    // The first host gone, the key does nothing for the second: its page shows none.
    hosts[0].Unregister();
    ASSERT_TRUE(WaitUntil([&] { return engine_->LogText().find("its macros are stopped") != std::string::npos; }));
    Press({XK_F9});
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(hosts[1].Confirmations().empty());
}

}  // namespace
