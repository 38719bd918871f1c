// The packed demo driven with the keyboard alone: no click, no pointer move.

#include <optional>
#include <thread>

#include "EndToEnd.h"

namespace {

using namespace e2e;

class KeyboardOnly : public EndToEnd {
protected:
    // One key, with time for the program to take it before the next.
    void Press(const std::string& key, int times = 1) const
    {
        for (int i = 0; i < times; ++i) {
            ASSERT_TRUE(x_->Key(key)) << key;
            std::this_thread::sleep_for(150ms);
        }
    }

    // A window of the program beside the main one, as large as a window (no tooltip).
    std::optional<xdrive::WindowInfo> OtherWindow() const
    {
        for (const xdrive::WindowInfo& window : x_->WindowsOf(program_->Pid())) {
            if (window.viewable && window.id != screen_->Main().id && window.box.width >= 200)
                return window;
        }
        return std::nullopt;
    }

    std::string Settings() const { return test::ReadFileText(program_->ProgramFolder() + "demo.ini"); }
};

TEST_F(KeyboardOnly, StartPauseAndStopAMacroAndChangeASettingWithoutTheMouse)
{
    Launch();
    ASSERT_TRUE(screen_->WaitForScriptPages(3, kStepTimeout));
    // X gives keys to the window under the pointer when it lies inside the focused one: the
    // pointer rests in a corner, off the engine's settings lists inside the pages.
    const xdrive::Box screen = x_->Screen();
    x_->MovePointer(screen.x + screen.width - 1, screen.y + screen.height - 1);
    x_->Focus(screen_->Main().id);
    std::this_thread::sleep_for(300ms);

    // Tab goes round the controls until the tab strip has the focus: there the right arrow
    // shows the next page.
    bool onStrip = false;
    for (int tabs = 0; tabs < 12 && !onStrip; ++tabs) {
        Press("Tab");
        Press("Right");
        onStrip = WaitFor([&] { return screen_->ShownScriptPage().has_value(); }, 500ms);
    }
    ASSERT_TRUE(onStrip) << "the tab strip is not reachable with Tab";
    const auto first = screen_->ShownScriptPage();
    // The reminder's page (the third macro) runs until it is stopped.
    Press("Right", 2);
    ASSERT_TRUE(WaitFor([&] {
        const auto shown = screen_->ShownScriptPage();
        return shown && shown->id != first->id;
    }));

    // The page's buttons follow the strip: start with Space, pause and continue, stop with Enter.
    Press("Tab");
    Press("space");
    ASSERT_TRUE(program_->WaitForTranscript(Received(kRunMacro)));
    ASSERT_TRUE(program_->WaitForTranscript(Notice(1))) << "started";
    Press("Tab");
    Press("space");
    ASSERT_TRUE(program_->WaitForTranscript(Notice(2))) << "paused";
    Press("Return");
    ASSERT_TRUE(program_->WaitForTranscript(Notice(3))) << "continued";
    Press("Tab");
    Press("Return");
    ASSERT_TRUE(program_->WaitForTranscript(Received(kStopMacro)));
    ASSERT_TRUE(program_->WaitForTranscript(Notice(4))) << "stopped";
    screen_->Screenshot(screen_->Main(), "keyboard-focus-mark");

    // Past the page's save and restore buttons the focus wraps to the caption's buttons:
    // statement, then settings, which Enter opens.
    Press("Tab", 4);
    Press("Return");
    std::optional<xdrive::WindowInfo> settings;
    ASSERT_TRUE(WaitFor([&] { return (settings = OtherWindow()).has_value(); }))
        << "Enter on the settings button opened nothing";
    x_->Focus(settings->id);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Settings().find("Beep=0"), std::string::npos);

    // The settings window starts on the priority slider; then come the five hotkey modes,
    // start with the system, the sound box and the save button.
    Press("Tab", 7);
    Press("space");
    Press("Tab");
    Press("Return");
    EXPECT_TRUE(WaitFor([&] { return Settings().find("Beep=0") != std::string::npos; })) << Settings();
    EXPECT_TRUE(WaitFor([&] { return !OtherWindow(); })) << "the settings window stays open";
}

}  // namespace
