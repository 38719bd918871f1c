/*
 * Six tests start the packed demo on a private X display, drive it with clicks and keys through
 * DemoScreen, and check two things: what the X server shows, and the program's transcript of
 * requests, counted by type and direction. Each test ends the program one way: the close button,
 * SIGTERM, killing the engine, or answering its message. It then checks the exit status and calls
 * ExpectNothingLeftBehind. Launch, or the same steps done by hand, fills program_ and screen_
 * before any use, since both optionals start empty.
 */
#include "EndToEnd.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <set>

namespace {

using namespace e2e;

TEST_F(EndToEnd, TheDemoRegistersWithItsEngineAndShowsOnePagePerMacro)
{
    Launch();
    // One registration each way: one entry received and one sent.
    EXPECT_EQ(Count(kRegister, true), 1);
    EXPECT_EQ(Count(kRegister, false), 1);
    EXPECT_EQ(program_->EngineProcesses().size(), 1u);
    // The engine draws each macro's settings into the page the program made for it.
    const std::size_t macros = DemoMacros().size();
    // Pages appear as the engine draws them, so this waits first; counting right away could see
    // fewer.
    ASSERT_TRUE(screen_->WaitForScriptPages(macros, kStepTimeout));
    EXPECT_EQ(screen_->ScriptPages().size(), macros);
    EXPECT_EQ(Count(kShowSetupWindow), static_cast<int>(macros));
    // ShownScriptPage is empty while tab 0's instructions page shows.
    EXPECT_FALSE(screen_->ShownScriptPage()) << "the instructions page comes first";
    screen_->Screenshot(screen_->Main(), "instructions-page");

    // Each tab shows its own page; the first tab shows the instructions again.
    std::set<xdrive::WindowId> shown;
    // The wait needs a page id not seen before, so two tabs showing the same page would time out.
    // With 3 macros the set ends with 3 distinct ids.
    for (int tab = 1; tab <= static_cast<int>(macros); ++tab) {
        screen_->ClickTab(tab);
        ASSERT_TRUE(WaitFor([&] {
            const auto page = screen_->ShownScriptPage();
            return page && !shown.count(page->id);
        })) << "tab " << tab;
        shown.insert(screen_->ShownScriptPage()->id);
        if (tab == 1) {
            // Only tab 1's tooltip is checked, while its page is shown.
            ExpectTheTabTipPainted(tab);
            screen_->Screenshot(screen_->Main(), "counter-page");
        }
    }
    // Tab 0 hides every script page again.
    screen_->ClickTab(0);
    EXPECT_TRUE(WaitFor([&] { return !screen_->ShownScriptPage(); }));

    screen_->ClickClose();
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
    ExpectNothingLeftBehind();
}

TEST_F(EndToEnd, StartPauseContinueAndStopFromThePageButtons)
{
    Launch();
    // The counter runs to its end by itself, with a tip for each count.
    ShowScriptPage(1);
    screen_->ClickButton(DemoScreen::kStart);
    ASSERT_TRUE(program_->WaitForTranscript(Received(kRunMacro)));
    ASSERT_TRUE(program_->WaitForTranscript(Notice(1))) << "started";
    // The counter sends several taskbar tips while it counts; this waits for five of them.
    ASSERT_TRUE(program_->WaitForTranscript(
        [](const e2e::TranscriptEntry& e) { return !e.received && e.type == kTaskbarTip; }, 5));
    ASSERT_TRUE(program_->WaitForTranscript(Notice(4))) << "ended";

    // The reminder runs until it is stopped.
    ShowScriptPage(3);
    screen_->ClickButton(DemoScreen::kStart);
    // The counter's run already logged one Notice(1), so this waits for a second one from the
    // reminder.
    ASSERT_TRUE(program_->WaitForTranscript(Notice(1), 2)) << "started";
    screen_->Screenshot(screen_->Main(), "macro-running");
    screen_->ClickButton(DemoScreen::kPause);
    ASSERT_TRUE(program_->WaitForTranscript(Notice(2))) << "paused";
    screen_->ClickButton(DemoScreen::kPause);
    ASSERT_TRUE(program_->WaitForTranscript(Notice(3))) << "continued";
    // One flip-state entry for the pause and one for the continue.
    EXPECT_EQ(Count(kFlipState), 2);
    // A 0 ms timeout only looks at the transcript as it stands now.
    EXPECT_FALSE(program_->WaitForTranscript(Notice(4), 2, 0ms)) << "ended before it was stopped";
    screen_->ClickButton(DemoScreen::kStop);
    ASSERT_TRUE(program_->WaitForTranscript(Received(kStopMacro)));
    ASSERT_TRUE(program_->WaitForTranscript(Notice(4), 2)) << "stopped";

    // Asked to end by the system, the program closes as through its close button.
    ASSERT_EQ(::kill(program_->Pid(), SIGTERM), 0);
    // SIGTERM is handled as a close, so the status is kExitClosed rather than an error.
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
    ExpectNothingLeftBehind();
}

TEST_F(EndToEnd, RestoringAsksFirstAndDoesNothingOnNo)
{
    Launch();
    ShowScriptPage(1);
    screen_->ClickButton(DemoScreen::kRestore);
    auto question = screen_->WaitForDialog(kStepTimeout);
    ASSERT_TRUE(question);
    screen_->Screenshot(*question, "restore-question");
    // Escape answers No; the polled WaitForDialog(0ms) looks once without waiting, until the
    // question has gone.
    screen_->PressKeyIn(*question, "Escape");  // the question's No
    ASSERT_TRUE(WaitFor([&] { return !screen_->WaitForDialog(0ms); }));

    // Requests go out one after another: had No sent a restore, it would come before the save.
    screen_->ClickButton(DemoScreen::kSave);
    ASSERT_TRUE(program_->WaitForTranscript(Received(kSaveOrRestore)));
    auto saves = program_->Transcript();
    // Keeps only received save-or-restore entries. Exactly one, and it a save, shows that No sent
    // nothing.
    std::erase_if(saves, [](const e2e::TranscriptEntry& e) { return !(e.received && e.type == kSaveOrRestore); });
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_NE(saves[0].text.find("\"is_save\":true"), std::string::npos) << saves[0].text;

    screen_->ClickButton(DemoScreen::kRestore);
    question = screen_->WaitForDialog(kStepTimeout);
    ASSERT_TRUE(question);
    screen_->PressKeyIn(*question, "Return");  // Yes
    ASSERT_TRUE(program_->WaitForTranscript(Received(kSaveOrRestore), 2));
    // The newest entry is the restore sent after Yes, so it must not carry the save flag.
    EXPECT_EQ(program_->Transcript().back().text.find("\"is_save\":true"), std::string::npos);

    screen_->ClickClose();
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
    ExpectNothingLeftBehind();
}

TEST_F(EndToEnd, WhenTheEngineDiesTheWindowClosesAndLeavesANote)
{
    Launch();
    ASSERT_TRUE(screen_->WaitForScriptPages(3, kStepTimeout));
    const auto engines = program_->EngineProcesses();
    ASSERT_EQ(engines.size(), 1u);
    // The clock starts before Terminate, so the measured delay covers the kill itself.
    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(plat::Process::Terminate(engines[0]));
    ASSERT_TRUE(WaitFor([&] { return !screen_->MainWindowShown(); }));
    const auto closedAfter = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed);
    std::printf("the window went %lld ms after the engine was killed\n", static_cast<long long>(closedAfter.count()));
    EXPECT_LE(closedAfter, 1500ms) << "the window should go within about a second of the engine";
    // Status 3 tells an ended engine apart from a plain close (0).
    EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitEngineEnded);
    EXPECT_FALSE(program_->NoteText().empty());
    // The killed engine's queue and address block go with the window.
    ExpectNothingLeftBehind();
}

TEST_F(EndToEnd, TheConfigurationDecidesWhichScriptPagesThereAre)
{
    struct Case {
        std::string setting;
        int pages;
    };
    // ShowFirstMacro=1 leaves one page; HideScriptPage=1 leaves none.
    for (const Case& c : {Case{"ShowFirstMacro=1", 1}, Case{"HideScriptPage=1", 0}}) {
        SCOPED_TRACE(c.setting);
        Launch({{c.setting}});
        // Pages are made, and their settings asked for, before the window shows.
        EXPECT_EQ(Count(kShowSetupWindow), c.pages);
        // With zero pages there is nothing to wait for.
        if (c.pages > 0) {
            EXPECT_TRUE(screen_->WaitForScriptPages(static_cast<std::size_t>(c.pages), kStepTimeout));
        }
        EXPECT_EQ(screen_->ScriptPages().size(), static_cast<std::size_t>(c.pages));
        screen_->ClickClose();
        EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
        ExpectNothingLeftBehind();
    }
}

TEST_F(EndToEnd, WithoutItsEngineTheProgramSaysSoAndEnds)
{
    // Answered, the message ends the program; a quit signal ends it at once as a close does,
    // message or not.
    struct Case {
        const char* ending;
        bool signal;
        int exitStatus;
    };
    for (const Case& c : {Case{"answered", false, kExitEngineNotStarted}, Case{"SIGTERM", true, kExitClosed}}) {
        SCOPED_TRACE(c.ending);
        // Packed this way, the program shows a message titled kTitle instead of its main window.
        program_.emplace(PackageChoice{{}, false});
        ASSERT_EQ(program_->PackError(), "");
        ASSERT_TRUE(program_->Start(display_.Name()));
        screen_.emplace(*x_, program_->Pid());
        const auto message = screen_->WaitForDialog(kStartTimeout);
        ASSERT_TRUE(message) << "no message about the engine";
        EXPECT_EQ(message->name, DemoScreen::kTitle);
        if (c.signal) {
            ASSERT_EQ(::kill(program_->Pid(), SIGTERM), 0);
            // The 1 s limit checks that the signal ends the program at once, even with the message
            // still up.
            EXPECT_EQ(program_->WaitForExit(1s), c.exitStatus) << "still running a second after SIGTERM";
        } else {
            screen_->Screenshot(*message, "engine-missing");
            screen_->PressKeyIn(*message, "Return");
            EXPECT_EQ(program_->WaitForExit(kStepTimeout), c.exitStatus);
        }
        ExpectNothingLeftBehind();
    }
}

}  // namespace
