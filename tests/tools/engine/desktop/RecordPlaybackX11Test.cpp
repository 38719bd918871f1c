// Morvane.exe --record on a private Xvfb records a scripted XTest session with the desktop
// test window, and the engine plays the macro back to the same effect on a fresh window.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "EngineTestSupport.h"
#include "desktop/DesktopTestLayout.h"
#include "desktop/TestWindowProcess.h"
#include "engine/MessageTypes.h"
#include "support/PrivateDisplay.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace enginetest;
using namespace VornProto;

// What the window noted, but for its being activated (the session starts with that).
std::vector<std::string> Effects(const desktoptest::TestWindowProcess& window)
{
    std::vector<std::string> effects;
    for (const std::string& line : window.Lines()) {
        // Keeps every line that does not start with "active "; rfind at position 0 tests only for
        // that prefix.
        if (line.rfind("active ", 0) != 0)
            effects.push_back(line);
    }
    return effects;
}

// Skips each test when there is no Xvfb, and gives it helpers that fake keys, buttons and pointer
// moves through XTest on the private display, flushing each so the other processes get it at once.
class RecordPlaybackX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display_.Get())
            GTEST_SKIP() << "no Xvfb to run a private display";
        desktoptest::UseDisplay(display_.Name());
    }

    void Key(KeySym symbol, bool down)
    {
        // The keysym is turned into a keycode through the display's own mapping, and CurrentTime
        // sends the event with no delay.
        XTestFakeKeyEvent(display_.Get(), XKeysymToKeycode(display_.Get(), symbol), down, CurrentTime);
        XFlush(display_.Get());
    }

    void Type(std::initializer_list<KeySym> symbols)
    {
        for (KeySym symbol : symbols) {
            Key(symbol, true);
            Key(symbol, false);
        }
    }

    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display_.Get(), button, down, CurrentTime);
        XFlush(display_.Get());
    }

    void MoveTo(int x, int y)
    {
        // Screen -1 is the current screen; the 30 ms pause gives each move time before the next
        // event.
        XTestFakeMotionEvent(display_.Get(), -1, x, y, CurrentTime);
        XFlush(display_.Get());
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }

    test::PrivateDisplay display_;
    test::ScratchFolder scratch_;
};

TEST_F(RecordPlaybackX11Test, ARecordedSessionPlaysBackToTheSameEffect)
{
    const std::string macro = scratch_.Path() + "recorded.txt";
    const std::string errors = scratch_.Path() + "recorder.err";
    std::vector<std::string> recorded;
    {
        desktoptest::TestWindowProcess window;
        // The second window is put off for 600000 ms, so it does not show during the session.
        ASSERT_TRUE(window.Start(scratch_.Path() + "first.log", "", 600000)) << window.Log();
        // Runs through sh so the recorder's stderr goes to the errors file; $0, $1 and $2 are the
        // three words after the script, and exec turns the shell into the recorder, so Terminate
        // reaches the recorder itself.
        auto recorder = plat::Process::Spawn("/bin/sh", std::vector<std::string> {"-c", R"(exec "$0" --record "$1" 2>"$2")",
                                                                                TALVEN_BINARY_DIR "/bin/Morvane.exe", macro, errors});
        ASSERT_TRUE(recorder) << recorder.Error();
        // Ends the recorder on every way out of this block, a failed ASSERT's return included.
        struct Ender {
            plat::Process& process;
            ~Ender()
            {
                process.Terminate();
                process.Wait(std::chrono::seconds(5));
            }
        } ender {*recorder};
        // No input is faked before the recorder reports that it is recording, so none of it is
        // missed.
        ASSERT_TRUE(WaitUntil([&] { return test::ReadFileText(errors).find("recording on") != std::string::npos; }))
            << test::ReadFileText(errors);

        // The squares' place on the screen is the main window's place plus theirs inside it, here
        // (50, 90).
        const int squaresX = kMainAt.x + kSquaresAt.x, squaresY = kMainAt.y + kSquaresAt.y;
        MoveTo(squaresX + 5, squaresY + 7);
        Button(1, true);
        Button(1, false);
        ASSERT_TRUE(window.Saw("released red 5 7 1")) << window.Log();
        // Clicks the field at (80, 50) to give it focus; the click leaves no note, since only the
        // squares note clicks.
        MoveTo(kMainAt.x + kFieldAt.x + 30, kMainAt.y + kFieldAt.y + 10);
        Button(1, true);
        Button(1, false);
        Type({XK_h, XK_i});
        Key(XK_Shift_L, true);
        Type({XK_1});
        Key(XK_Shift_L, false);
        ASSERT_TRUE(window.Saw("text hi!")) << window.Log();
        // A drag from the red square to the green one, with the right button.
        MoveTo(squaresX + 6, squaresY + 8);
        // X button 3 is the right button, which Qt notes as 2. The press notes "clicked red 6 8 2"
        // and the release, 60 + 6 pixels along, notes "released green 6 10 2".
        Button(3, true);
        MoveTo(squaresX + 30, squaresY + 9);
        MoveTo(squaresX + kSquareSize + kSquareGap + 6, squaresY + 10);
        Button(3, false);
        ASSERT_TRUE(window.Saw("released green 6 10 2")) << window.Log();
        for (int turn = 0; turn < 2; ++turn) {
            // X button 4 is a wheel turn up, and the window notes each one as "wheel up".
            Button(4, true);
            Button(4, false);
        }
        // Nine effects: clicked and released red, text h, hi and hi!, clicked red and released
        // green, and two wheel up.
        ASSERT_TRUE(WaitUntil([&] { return Effects(window).size() == 9; })) << window.Log();
        // F12 ends the recording, and the recorder must then exit with 0.
        Type({XK_F12});
        EXPECT_EQ(recorder->Wait(std::chrono::seconds(10)), 0) << test::ReadFileText(errors);
        recorded = Effects(window);
    }
    const std::string text = test::ReadFileText(macro);
    EXPECT_EQ(text.find("F12"), std::string::npos) << text;
    // Moves only where a button acts: to the red square, the field, the drag's two ends.
    std::size_t moves = 0;
    // Counts the lines after the first that start with "move ".
    for (std::size_t at = text.find("\nmove "); at != std::string::npos; at = text.find("\nmove ", at + 1))
        ++moves;
    EXPECT_EQ(moves, 4u) << text;
    // The two turns up are written as one line.
    EXPECT_NE(text.find("\nwheel 2\n"), std::string::npos) << text;

    // The same on a fresh window, the pointer elsewhere, through the engine.
    MoveTo(600, 400);
    desktoptest::TestWindowProcess window;
    ASSERT_TRUE(window.Start(scratch_.Path() + "second.log", "", 600000)) << window.Log();
    EngineUnderTest engine({"DISPLAY=" + display_.Name()});
    ASSERT_TRUE(engine.Start());
    RawHost host;
    ASSERT_EQ(host.Register(engine.HostId()), 0);
    ASSERT_EQ(host.AddMacro(macro, MDT_FILE_TEXT, nullptr), 0) << engine.LogText() << text;
    ASSERT_EQ(host.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("recorded")), 0);
    EXPECT_EQ(Statuses(host.WaitForNotices(2, std::chrono::seconds(30))), (std::vector<int> {kStarted, kEnded}))
        << engine.LogText();
    // Playback must leave the same effects in the same order; they are waited for because the
    // window notes them in its own time.
    EXPECT_TRUE(WaitUntil([&] { return Effects(window) == recorded; })) << window.Log() << "\nrecorded:\n" << text;
}

TEST_F(RecordPlaybackX11Test, TheRecorderRefusesAWrongCommandLineAndAFileItCannotWrite)
{
    const std::string file = scratch_.Path() + "out.txt";
    // Each command line is paired with the exit status the recorder must give: 2 for a wrong
    // command line, 6 for a file it cannot create.
    struct Case {
        std::vector<std::string> arguments;
        int status;
    } const cases[] = {
        {{"--record"}, 2},
        {{"--record", file, "--stop"}, 2},
        {{"--record", file, "--stop-key", "Ctrl+F5"}, 2},
        {{"--record", file, "--stop-key", "NoSuchKey"}, 2},
        {{"--record", file, "--bogus", "F5"}, 2},
        {{"--record", scratch_.Path() + "no/such/folder/out.txt"}, 6},
    };
    for (const Case& c : cases) {
        auto recorder = plat::Process::Spawn(TALVEN_BINARY_DIR "/bin/Morvane.exe", c.arguments);
        ASSERT_TRUE(recorder) << recorder.Error();
        const auto status = recorder->Wait(std::chrono::seconds(10));
        EXPECT_EQ(status, c.status) << c.arguments.back();
        if (!status) {
            recorder->Terminate();  // it records: the command line was taken
            recorder->Wait(std::chrono::seconds(5));
        }
    }
    // No case may create the file, not even the ones that name out.txt with a wrong option.
    EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
