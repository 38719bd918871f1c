// A macro run by the engine on a private Xvfb against the desktop test window: it types
// into the field, finds the red square and clicks it, waits for the second window and
// activates it, and round-trips the clipboard.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "desktop/DesktopTestLayout.h"
#include "desktop/TestWindowProcess.h"
#include "engine/MessageTypes.h"
#include "support/PrivateDisplay.h"

namespace {

using namespace enginetest;
using namespace VornProto;

TEST(DesktopMacroX11Test, AMacroTypesFindsClicksWaitsForAWindowAndUsesTheClipboard)
{
    test::PrivateDisplay display;
    // Without Xvfb there is no private display to draw the window on, so the test is skipped
    // rather than failed.
    if (!display.Get())
        GTEST_SKIP() << "no Xvfb to run a private display";
    desktoptest::UseDisplay(display.Name());
    test::ScratchFolder scratch;
    desktoptest::TestWindowProcess window;
    // No picture is given, and the second window shows 2000 ms after start, well inside the 10000
    // ms the macro's waitwindow below allows for it.
    ASSERT_TRUE(window.Start(scratch.Path() + "window.log", "", 2000)) << window.Log();

    EngineUnderTest engine({"DISPLAY=" + display.Name()});
    ASSERT_TRUE(engine.Start());
    RawHost host;
    ASSERT_EQ(host.Register(engine.HostId()), 0);
    // findcolor lands on the red square's top-left pixel, so moving by 5 and 7 clicks 5 and 7
    // pixels inside it, as the window's "clicked red 5 7 1" note checks; clip() reads back what
    // setclip put on the clipboard.
    const std::string path = engine.Scratch().Write(
        "desk.txt",
        "@id desk\n@name Desk\n"
        "type Hello, 世界!\n"
        "findcolor 0xFF0000\n"
        "if found\n  let px = x + 5\n  let py = y + 7\n  move $px $py\n  click\nend\n"
        "setclip 剪贴板 clip\n"
        "let copied = clip()\nlog copied [$copied]\n"
        "waitwindow Second test window timeout 10000\nlog waited $found\n"
        "activate Second test window\nlog activated $found\n"
        "delay 300\nlet active = window()\nlog active [$active]\n");
    ASSERT_EQ(host.AddMacro(path, MDT_FILE_TEXT, nullptr), 0) << engine.LogText();
    ASSERT_EQ(host.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("desk")), 0);
    EXPECT_EQ(Statuses(host.WaitForNotices(2, std::chrono::seconds(30))), (std::vector<int> {kStarted, kEnded}))
        << engine.LogText();

    EXPECT_EQ(window.FieldText(), "Hello, 世界!") << window.Log();
    EXPECT_TRUE(window.Saw("clicked red 5 7 1")) << window.Log();
    EXPECT_TRUE(window.Saw("active " + std::string(kSecondTitle))) << window.Log();
    const std::string log = engine.LogText();
    // Each macro log line is prefixed with the macro's name in brackets; "waited 1" and "activated
    // 1" show that waitwindow and activate each set found.
    for (const char* line : {"[Desk] copied [剪贴板 clip]", "[Desk] waited 1", "[Desk] activated 1",
                             "[Desk] active [Second test window]"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

}  // namespace
