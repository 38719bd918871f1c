/*
 * Tests the settings dialog's hotkey mode, process priority, beep and start-at-login choices
 * against a fake engine, a scratch settings file and scripted message boxes. Most tests either
 * open the dialog modelessly and inspect it, or run it modally with a script that ScriptedSetup
 * posts to itself once the skin is ready, so clicks and keys happen inside the modal loop. The
 * fixture points the program values, the XDG config folder and the package file name into a
 * scratch folder. It answers every message box with answer_ and keeps the box's text in asked_. It
 * also counts engine packets, so a test can look only at beep switches sent after a chosen point.
 * Priority steps are checked as nice values: step 0 gives 19, step 1 gives 10 and step 2 gives 0.
 */
#include "ui/CSetupOptionDlg.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "app/MacroList.h"
#include "engine/FakeEngine.h"
#include "engine/MacroHelper.h"
#include "engine/MessageTypes.h"
#include "plat/sys/Autostart.h"
#include "plat/sys/Priority.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/Resources.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "plat/ui/Accessibility.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CControlUI.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "support/ScratchFolder.h"
#include "support/UnwritableFolder.h"

namespace {

using namespace VornProto;

// Private message id, WM_USER plus 50, that ScriptedSetup and ProgramLoop both post to themselves,
// so their script runs from their message loop rather than from the call that creates the window.
constexpr plat::UINT kRunScript = plat::WM_USER + 50;

// The settings dialog with a script that runs once its skin is ready (inside its modal loop
// when shown modally), and a record of the check states it had when it closed.
class ScriptedSetup : public CSetupOptionDlg {
public:
    using CSetupOptionDlg::CSetupOptionDlg;

    // Run once per showing, after OnSkinReady; when it is left empty nothing is posted, so dialogs
    // from OpenSettings run no script.
    std::function<void(ScriptedSetup&)> script;
    // Filled on WM_DESTROY and keyed by control id, so a test can read the check states after
    // DoModal has returned and the controls are gone.
    std::map<int, bool> checkedAtClose;

    void Click(int id)
    {
        // Clicks 8 pixels in from the left edge at mid-height, where a check or radio box draws
        // its box, so the click toggles it; buttons take the click at that point as well.
        plat::Window* window = FindControl(id)->GetControlWindow();
        const plat::Rect place = window->GetClientRect();
        plat::test::Click(window->GetSafeHwnd(), {8, place.Height() / 2});
    }
    bool Checked(int id) const { return FindControl(id)->IsChecked(); }
    int SliderPosition() const
    {
        // Reads the thumb's step straight from the slider's window; the tests here use steps 0 to
        // 5.
        return static_cast<int>(FindControl(kPrioritySlider)->GetControlWindow()->SendMessage(plat::TBM_GETPOS));
    }
    void SetSliderPosition(int position)
    {
        // Moves the thumb to position; SavingWithoutAModeChange uses it to set a known start
        // before a key press, and saveStep uses it before saving.
        FindControl(kPrioritySlider)->GetControlWindow()->SendMessage(plat::TBM_SETPOS, 1, position);
    }

protected:
    int OnSkinReady() override
    {
        // Runs first, so the controls already show the loaded settings when the script reads them
        // at its start.
        const int result = CSetupOptionDlg::OnSkinReady();
        // Posted, not called, so the script runs after OnSkinReady has returned, from the dialog's
        // message loop; for a modal dialog that is inside DoModal.
        if (script)
            PostMessage(kRunScript);
        return result;
    }
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override
    {
        if (message == kRunScript) {
            script(*this);
            return 0;
        }
        // Records the states while the controls still exist. 300 to 304 are the hotkey mode radio
        // boxes for modes 0 to 4, 200 is the start-at-login box and 201 the beep box. A skin may
        // lack any of them, so a null from FindControl is skipped.
        if (message == plat::WM_DESTROY) {
            for (const int id : {200, 201, 300, 301, 302, 303, 304})
                if (const auto control = FindControl(id))
                    checkedAtClose[id] = control->IsChecked();
        }
        return CSetupOptionDlg::WindowProc(message, wParam, lParam);
    }
};

// Appends value as four bytes, least significant first: 0x0000002A becomes 2A 00 00 00.
void PutUInt32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(value >> shift);
}

// Takes the right to raise priority from the calling thread (its CAP_SYS_NICE and its
// RLIMIT_NICE) for the life of the object.
class WithoutTheRightToRaisePriority {
public:
    // Lowers the soft RLIMIT_NICE to 0 but keeps the hard limit, so the destructor may put the old
    // soft limit back. It then reads the capabilities with the version 3 header and drops
    // CAP_SYS_NICE from the effective set of a copy before writing that copy back; caps_ keeps the
    // original.
    WithoutTheRightToRaisePriority()
    {
        ::getrlimit(RLIMIT_NICE, &limit_);
        const rlimit none{0, limit_.rlim_max};
        ::setrlimit(RLIMIT_NICE, &none);
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, caps_) == 0) {
            __user_cap_data_struct changed[2] = {caps_[0], caps_[1]};
            changed[CAP_TO_INDEX(CAP_SYS_NICE)].effective &= ~CAP_TO_MASK(CAP_SYS_NICE);
            ::syscall(SYS_capset, &header_, changed);
        }
    }
    // Writes back the saved capability sets and then the saved nice limit, undoing the
    // constructor's two steps.
    ~WithoutTheRightToRaisePriority()
    {
        ::syscall(SYS_capset, &header_, caps_);
        ::setrlimit(RLIMIT_NICE, &limit_);
    }
    // True when the lowest reachable nice is 20, which is what an RLIMIT_NICE of 0 gives under the
    // kernel's rule of 20 minus the limit, once CAP_SYS_NICE is gone.
    bool Holds() const { return plat::LowestPermittedNice() == 20; }

private:
    rlimit limit_{};
    __user_cap_header_struct header_{};
    // Two blocks because version 3 capabilities span two 32-bit words; CAP_TO_INDEX picks the
    // block that holds CAP_SYS_NICE.
    __user_cap_data_struct caps_[2]{};
};

class SetupOptionDlgTest : public testing::Test {
protected:
    // hostId_ must be set before engine_ and helper_, which both take it. The member order below
    // (scratch_, environment_, hostId_, engine_, helper_) keeps that, and it also has scratch_
    // ready for the body.
    SetupOptionDlgTest() : hostId_(enginetest::UniqueHostId()), engine_(hostId_), helper_(hostId_)
    {
        helper_.SetRunner({[] { return true; }, [] {}});
        // Program folder, name, program path and settings file, all inside the scratch folder; the
        // program path holds a space, which StartAtLogin expects quoted in the entry's Exec line.
        plat::SetProgramValues({scratch_.Path(), "tool", scratch_.Path() + "my tool", scratch_.Path() + "tool.ini"});
        // Start-at-login entries go under XDG_CONFIG_HOME, so this keeps them in scratch_, at
        // config/autostart.
        environment_.Set("XDG_CONFIG_HOME", scratch_.Path() + "config");
        // The package file name becomes part of the autostart entry's name, Talven_demo.desktop.
        UsePackageFileName("demo");
        test::UseShippedSkin();
        // Every message box is answered with answer_, which a test sets before acting, and its
        // text is kept in asked_ so tests can count and compare questions and notices.
        plat::test::SetMessageBoxResponder([this](const plat::MessageBoxCall& call) {
            asked_.push_back(call.text);
            return answer_;
        });
        EXPECT_TRUE(helper_.Start(4, 0));
        // Kept so ARefusedPriority can show that a refused raise leaves the nice value where it
        // was.
        niceBefore_ = plat::GetProcessNice();
    }

    ~SetupOptionDlgTest() override
    {
        plat::test::SetMessageBoxResponder(nullptr);
        plat::test::MouseAway();
        // Puts the process back on the normal step, so a nice value lowered in one test does not
        // carry into the next.
        plat::SetProcessPriority(plat::kNormalPriorityStep);
    }

    // The package's FileName as a package configuration gives it.
    void UsePackageFileName(const std::string& name)
    {
        // Builds a package file: the 3 bytes IMG, a 32-bit zero, the 32-bit length of the
        // configuration text, then that text with each byte XORed with 0x5A. packageOffset 3
        // points past IMG at the first number.
        std::string configuration = "[SetupFile]\nFileName=" + name + "\n";
        std::string bytes = "IMG";
        PutUInt32(bytes, 0);
        PutUInt32(bytes, static_cast<std::uint32_t>(configuration.size()));
        for (const char c : configuration)
            bytes += static_cast<char>(c ^ 0x5A);
        UnpackEnvironment environment;
        environment.executablePath = scratch_.Write("package", bytes);
        environment.packageOffset = 3;
        environment.tempFolder = scratch_.Folder("temp");
        environment.appDataFolder = scratch_.Folder("data");
        environment.nameStorePath = scratch_.Path() + "data/names.ini";
        // Constructing CMacroList reads the package, which sets what CurrentPackageValues returns;
        // an ASSERT in a helper only leaves this helper, so the calling test goes on even if it
        // fails.
        CMacroList package(environment);
        ASSERT_EQ(CurrentPackageValues().fileName, name);
    }

    // A fresh Profile on each call reads whatever file Program() names at that moment, so tests
    // that change the program values read the new file.
    plat::Profile Settings() const { return plat::Profile(plat::Program().settingsFile); }
    std::string Stored(const char* key) const { return Settings().GetString("Setup", key, "<none>"); }

    std::shared_ptr<ScriptedSetup> OpenSettings()
    {
        auto dialog = std::make_shared<ScriptedSetup>(parent_, helper_);
        // Modeless and shown, so a test can read and click controls directly without a script; the
        // dialog lives as long as the returned pointer does.
        EXPECT_TRUE(dialog->CreateModeless(parent_));
        dialog->ShowWindow(plat::SW_SHOW);
        return dialog;
    }

    // Shows a settings dialog modally and runs `script` inside its loop; its result.
    int RunSettings(std::function<void(ScriptedSetup&)> script, std::shared_ptr<ScriptedSetup> dialog = nullptr)
    {
        // A test passes its own dialog when it wants checkedAtClose or the dialog's state after
        // DoModal returns, or wants to show the same object twice.
        if (!dialog)
            dialog = std::make_shared<ScriptedSetup>(parent_, helper_);
        dialog->script = std::move(script);
        // The dialog's end value: IDOK after a save, IDCANCEL after Close or Esc in these tests.
        return dialog->DoModal();
    }

    // The beep switches the engine was told since packet `first`.
    std::vector<bool> BeepsSince(std::size_t first) const
    {
        std::vector<bool> beeps;
        // Packets are indexed from 0 in arrival order; passing a count taken earlier from
        // ReceivedTypes().size() skips everything sent before that point.
        const auto received = engine_.Received();
        for (std::size_t i = first; i < received.size(); ++i)
            if (received[i].type == MT_SET_BEEP)
                beeps.push_back(received[i].As<_SetBeep_R>().is_eable());
        return beeps;
    }

    // -20 is the top of the nice range, so a process that may reach it can always bring its
    // priority back up.
    static bool MayRaisePriority() { return plat::LowestPermittedNice() == -20; }

    test::ScratchFolder scratch_;
    test::ScopedEnvironment environment_;
    std::uint32_t hostId_;
    enginetest::FakeEngine engine_;
    VornClient::CMacroHelper helper_;
    plat::HWND parent_ = 0;
    std::vector<std::string> asked_;
    int answer_ = plat::IDOK;
    int niceBefore_ = 0;
};

TEST_F(SetupOptionDlgTest, WithoutStoredSettingsTheDefaultsShow)
{
    // Counted before opening, so the beep packet that opening sends is the one compared below.
    const std::size_t before = engine_.ReceivedTypes().size();
    const auto dialog = OpenSettings();
    EXPECT_EQ(dialog->GetHotkeyMode(), 4);
    EXPECT_EQ(dialog->GetPriority(), 2);
    EXPECT_TRUE(dialog->GetBeep());
    EXPECT_FALSE(dialog->GetAutostart());
    // 304 is the radio box of mode 4, the default; 300 to 303 stay clear.
    EXPECT_TRUE(dialog->Checked(304));
    for (const int id : {300, 301, 302, 303})
        EXPECT_FALSE(dialog->Checked(id)) << id;
    EXPECT_EQ(dialog->SliderPosition(), 2);
    EXPECT_FALSE(dialog->Checked(200));
    EXPECT_TRUE(dialog->Checked(201));
    // Step 2 is nice 0.
    EXPECT_EQ(plat::GetProcessNice(), 0);
    // Opening tells the engine the loaded beep, here the default of on.
    ASSERT_TRUE(engine_.WaitForPackets(before + 1));
    EXPECT_EQ(BeepsSince(before), std::vector<bool>{true});
    EXPECT_TRUE(asked_.empty());
    // Opening alone writes no settings file.
    EXPECT_FALSE(std::filesystem::exists(plat::Program().settingsFile));
}

TEST_F(SetupOptionDlgTest, StoredSettingsAreShownAndTheirPriorityAndBeepApplied)
{
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 1));
    ASSERT_TRUE(Settings().WriteInt("Setup", "ProcessPriority", 0));
    ASSERT_TRUE(Settings().WriteInt("Setup", "Beep", 0));
    const std::size_t before = engine_.ReceivedTypes().size();
    // What the main window does at start-up, before the dialog has a window.
    CSetupOptionDlg startUp(parent_, helper_);
    startUp.Load();
    startUp.ApplyPriority();
    // Step 0 is the lowest priority, nice 19.
    EXPECT_EQ(plat::GetProcessNice(), 19);
    ASSERT_TRUE(engine_.WaitForPackets(before + 1));
    EXPECT_EQ(BeepsSince(before), std::vector<bool>{false});

    const auto dialog = OpenSettings();
    // Stored mode 1 checks radio box 301 and leaves the default's 304 clear.
    EXPECT_TRUE(dialog->Checked(301));
    EXPECT_FALSE(dialog->Checked(304));
    EXPECT_EQ(dialog->SliderPosition(), 0);
    EXPECT_FALSE(dialog->Checked(201));
    EXPECT_EQ(dialog->GetLoadedHotkeyMode(), 1);
}

TEST_F(SetupOptionDlgTest, AStoredModeOutsideTheRangeSelectsNoRadioBoxAndStaysAsItIs)
{
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 7));
    // Mode 7 matches none of the five radio boxes, so none is checked; saving leaves the stored 7
    // untouched, and since the mode did not change nothing is asked.
    EXPECT_EQ(RunSettings([](ScriptedSetup& d) {
                  for (const int id : {300, 301, 302, 303, 304})
                      EXPECT_FALSE(d.Checked(id)) << id;
                  d.Click(CSetupOptionDlg::kSaveButton);
              }),
              plat::IDOK);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(Stored("HotkeyMode"), "7");
}

TEST_F(SetupOptionDlgTest, SavingWithoutAModeChangeAsksNothingAndCloses)
{
    std::size_t before = 0;
    EXPECT_EQ(RunSettings([&](ScriptedSetup& d) {
                  // Taken inside the script, after opening, so the beep packet that opening sends
                  // is not counted.
                  before = engine_.ReceivedTypes().size();
                  // A step below normal, which every user may take: nothing to tell.
                  d.SetSliderPosition(2);
                  // The left arrow moves the slider from step 2 to step 1, which gives nice 10.
                  plat::test::Key(d.FindControlWindow(CSetupOptionDlg::kPrioritySlider), plat::VK_LEFT);
                  // The beep is on by default, so one click turns it off.
                  d.Click(CSetupOptionDlg::kBeepBox);
                  d.Click(CSetupOptionDlg::kSaveButton);
              }),
              plat::IDOK);
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(Stored("ProcessPriority"), "1");
    EXPECT_EQ(Stored("Beep"), "0");
    // The mode was not changed, so the save does not write it.
    EXPECT_EQ(Stored("HotkeyMode"), "<none>");
    EXPECT_EQ(plat::GetProcessNice(), 10);
    ASSERT_TRUE(engine_.WaitForPackets(before + 1));
    EXPECT_EQ(BeepsSince(before), std::vector<bool>{false});
}

TEST_F(SetupOptionDlgTest, ChangingTheModeAndCancellingKeepsTheStoredModeAndItsRadioBox)
{
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 1));
    // Changing the mode asks question 111; IDCANCEL turns it down.
    answer_ = plat::IDCANCEL;
    const auto dialog = std::make_shared<ScriptedSetup>(parent_, helper_);
    // Not ended by a quit: the dialog's own result.
    EXPECT_EQ(RunSettings(
                  [](ScriptedSetup& d) {
                      // Radio box 303 is mode 3.
                      d.Click(303);
                      EXPECT_TRUE(d.Checked(303));
                      EXPECT_FALSE(d.Checked(301));
                      d.Click(CSetupOptionDlg::kSaveButton);
                  },
                  dialog),
              plat::IDOK);
    // Asked once; turning it down keeps the stored mode 1 and checks its radio box again before
    // the window closes, as checkedAtClose shows.
    ASSERT_EQ(asked_, std::vector<std::string>{plat::res::LoadString(111)});
    EXPECT_EQ(Stored("HotkeyMode"), "1");
    EXPECT_EQ(dialog->GetHotkeyMode(), 1);
    EXPECT_TRUE(dialog->checkedAtClose[301]);
    EXPECT_FALSE(dialog->checkedAtClose[303]);
}

// The program's loop: a dialog that shows the settings modally, as the main window does.
class ProgramLoop : public plat::Dialog {
public:
    // kTemplatePopup gives a plain popup window from which to run the settings dialog.
    explicit ProgramLoop(std::function<void(ProgramLoop&)> run) : plat::Dialog(kTemplatePopup), run_(std::move(run)) {}

protected:
    bool OnInitDialog() override
    {
        // Posted, so run_ starts once the loop is running, in the same way as ScriptedSetup.
        PostMessage(kRunScript);
        return true;
    }
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override
    {
        if (message == kRunScript) {
            run_(*this);
            // Only reached as the program's result when nothing ended the loop before.
            EndDialog(77);
            return 0;
        }
        return plat::Dialog::WindowProc(message, wParam, lParam);
    }

private:
    std::function<void(ProgramLoop&)> run_;
};

TEST_F(SetupOptionDlgTest, ChangingTheModeAndAnsweringOkStoresItAndEndsTheProgramsLoop)
{
    answer_ = plat::IDOK;
    ProgramLoop program([&](ProgramLoop& loop) {
        // Owned by the loop's window, as the main window owns the real settings dialog.
        const auto dialog = std::make_shared<ScriptedSetup>(loop.GetSafeHwnd(), helper_);
        dialog->script = [](ScriptedSetup& d) {
            // Radio box 300 is mode 0, away from the loaded default 4, so saving asks, and an
            // answer_ of IDOK accepts.
            d.Click(300);
            d.Click(CSetupOptionDlg::kSaveButton);
        };
        dialog->DoModal();
    });
    // A result of 0 rather than 77 means something ended the outer loop before run_ came back to
    // EndDialog(77).
    EXPECT_EQ(program.DoModal(), 0) << "the program's loop went on";
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(Stored("HotkeyMode"), "0");
}

TEST_F(SetupOptionDlgTest, ClosingSavesNothing)
{
    EXPECT_EQ(RunSettings([](ScriptedSetup& d) {
                  // A mode change and start at login turned on, neither of which is saved.
                  d.Click(302);
                  d.Click(CSetupOptionDlg::kAutostartBox);
                  d.Click(CSetupOptionDlg::kCloseButton);
              }),
              plat::IDCANCEL);
    // Esc closes the same way.
    EXPECT_EQ(RunSettings([](ScriptedSetup& d) {
                  d.Click(302);
                  // Escape sent to the radio box's window, not the dialog's, still closes the
                  // dialog.
                  plat::test::Key(d.FindControlWindow(302), plat::VK_ESCAPE);
              }),
              plat::IDCANCEL);
    EXPECT_FALSE(std::filesystem::exists(plat::Program().settingsFile));
    EXPECT_TRUE(asked_.empty());
}

TEST_F(SetupOptionDlgTest, RestoringDefaultsAsksOnlyWhenTheLoadedModeIsNotTheDefault)
{
    // Everything away from the defaults: mode 2, step 1 (nice 10), beep off, and an autostart
    // entry turned on.
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 2));
    ASSERT_TRUE(Settings().WriteInt("Setup", "ProcessPriority", 1));
    ASSERT_TRUE(Settings().WriteInt("Setup", "Beep", 0));
    const auto entry = plat::Autostart::ForName("Talven_", "demo");
    ASSERT_TRUE(entry && entry->TurnOn("/opt/tool"));
    // Turns down the question about the mode.
    answer_ = plat::IDCANCEL;
    const auto dialog = OpenSettings();
    EXPECT_TRUE(dialog->Checked(200));
    EXPECT_EQ(plat::GetProcessNice(), 10);

    dialog->Click(CSetupOptionDlg::kDefaultsButton);
    // The question; and a user who may not bring the process back up from nice 10 is told
    // that the default step waits for the next start.
    std::vector<std::string> expected {plat::res::LoadString(111)};
    // A positive lowest permitted nice means the process may not go back from 10 to 0, so a second
    // notice follows the question.
    if (plat::LowestPermittedNice() > 0)
        expected.push_back("本软件现在的优先级低于所选的“中”，系统不允许它自己调高。\n"
                           "所选的优先级已保存，将在本软件下次以正常优先级启动时生效。");
    EXPECT_EQ(asked_, expected);
    // Turning the question down keeps only the mode; priority, beep and start at login still
    // return to their defaults, are stored, and the entry is removed.
    EXPECT_NE(dialog->GetSafeHwnd(), 0u) << "the dialog stays open";
    EXPECT_TRUE(dialog->Checked(302)) << "the loaded mode again";
    EXPECT_FALSE(dialog->Checked(304));
    EXPECT_EQ(dialog->SliderPosition(), 2);
    EXPECT_TRUE(dialog->Checked(201));
    EXPECT_FALSE(dialog->Checked(200));
    EXPECT_EQ(Stored("HotkeyMode"), "2");
    EXPECT_EQ(Stored("ProcessPriority"), "2");
    EXPECT_EQ(Stored("Beep"), "1");
    EXPECT_FALSE(entry->IsOn());
    // Only a process with the full nice range can be expected to reach nice 0; the others got the
    // notice above.
    if (MayRaisePriority()) {
        EXPECT_EQ(plat::GetProcessNice(), 0) << "the default priority takes effect at once";
    }

    // With the default mode loaded there is nothing to ask.
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 4));
    asked_.clear();
    const auto again = OpenSettings();
    again->Click(CSetupOptionDlg::kDefaultsButton);
    EXPECT_TRUE(asked_.empty());
}

TEST_F(SetupOptionDlgTest, StartAtLoginWritesTheEntryAndRemovesIt)
{
    // The entry is named from the prefix Talven_ and the package file name demo.
    const auto entry = plat::Autostart::ForName("Talven_", "demo");
    ASSERT_TRUE(entry);
    RunSettings([](ScriptedSetup& d) {
        EXPECT_FALSE(d.Checked(200));
        d.Click(CSetupOptionDlg::kAutostartBox);
        d.Click(CSetupOptionDlg::kSaveButton);
    });
    EXPECT_TRUE(asked_.empty());
    ASSERT_TRUE(entry->IsOn());
    // The Exec line holds the program path in double quotes, which "my tool" needs because of its
    // space.
    EXPECT_NE(test::ReadFileText(entry->Path()).find("\nExec=\"" + scratch_.Path() + "my tool\"\n"), std::string::npos);
    EXPECT_EQ(entry->Path(), scratch_.Path() + "config/autostart/Talven_demo.desktop");

    // Enter saves as the save button does.
    RunSettings([](ScriptedSetup& d) {
        EXPECT_TRUE(d.Checked(200));
        d.Click(CSetupOptionDlg::kAutostartBox);
        // Enter on the box saves like the button does; the click before it turned the box off.
        plat::test::Key(d.FindControlWindow(CSetupOptionDlg::kAutostartBox), plat::VK_RETURN);
    });
    // Turning start at login off removes the entry file.
    EXPECT_FALSE(std::filesystem::exists(entry->Path()));
    EXPECT_TRUE(asked_.empty()) << "turning off what is gone is no news";
}

TEST_F(SetupOptionDlgTest, SettingsThatCannotBeStoredAreNeitherWrittenNorApplied)
{
    // A file the user made read-only, and a settings file whose folder is not there.
    struct Case {
        const char* fault;
        bool readOnly;
        std::string settingsFile;
    };
    // The read-only case writes a valid file first and then leaves only owner read; the
    // missing-folder case has no file, so before stays empty.
    const Case cases[] = {{"read-only file", true, scratch_.Path() + "tool.ini"},
                          {"missing folder", false, scratch_.Path() + "gone/tool.ini"}};
    const auto entry = plat::Autostart::ForName("Talven_", "demo");
    ASSERT_TRUE(entry);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Each case points the program at its own settings file.
        plat::SetProgramValues({scratch_.Path(), "tool", scratch_.Path() + "my tool", c.settingsFile});
        asked_.clear();
        std::string before;
        if (c.readOnly) {
            ASSERT_TRUE(Settings().WriteInts("Setup", {{"ProcessPriority", 2}, {"Beep", 1}}));
            before = test::ReadFileText(c.settingsFile);
            std::filesystem::permissions(c.settingsFile, std::filesystem::perms::owner_read);
        }
        std::size_t packets = 0;
        bool stayedOpen = false;
        RunSettings([&](ScriptedSetup& d) {
            packets = engine_.ReceivedTypes().size();
            d.Click(CSetupOptionDlg::kBeepBox);
            d.Click(CSetupOptionDlg::kAutostartBox);
            d.Click(CSetupOptionDlg::kSaveButton);
            // Read between save and close: a refused save must leave the dialog open with the
            // user's choices.
            stayedOpen = d.IsWindowVisible();
            d.Click(CSetupOptionDlg::kCloseButton);
        });
        EXPECT_TRUE(stayedOpen) << "the user's choices were thrown away";
        ASSERT_EQ(asked_.size(), 1u);
        // The notice names the file that could not be written.
        EXPECT_NE(asked_[0].find(c.settingsFile), std::string::npos) << asked_[0];
        EXPECT_FALSE(entry->IsOn()) << "start at login was turned on although nothing was saved";
        EXPECT_EQ(test::ReadFileText(c.settingsFile), before);
        if (c.readOnly) {
            // The save must not change the file's permissions to get its way.
            EXPECT_EQ(std::filesystem::status(c.settingsFile).permissions(), std::filesystem::perms::owner_read);
        }
        // The beep was clicked but not stored, so no beep packet may follow.
        EXPECT_EQ(BeepsSince(packets), std::vector<bool>{}) << "the engine heard a beep that was not stored";
    }
}

TEST_F(SetupOptionDlgTest, AFolderThatTakesNoNewFileRefusesTheSaveAndKeepsTheWritableFile)
{
    // The settings file may be written, but a save replaces it through a new file beside it.
    const std::string folder = scratch_.Folder("program");
    const std::string settingsFile = folder + "tool.ini";
    plat::SetProgramValues({folder, "tool", folder + "my tool", settingsFile});
    ASSERT_TRUE(Settings().WriteInts("Setup", {{"ProcessPriority", 2}, {"Beep", 1}}));
    const std::string before = test::ReadFileText(settingsFile);
    // Stops new files in the folder while tool.ini itself stays writable, so only a save through a
    // new file beside it fails.
    test::UnwritableFolder unwritable(folder);
    if (!unwritable.Holds())
        GTEST_SKIP() << "cannot take the right to make files in a folder from this process";
    std::size_t packets = 0;
    RunSettings([&](ScriptedSetup& d) {
        packets = engine_.ReceivedTypes().size();
        d.Click(CSetupOptionDlg::kBeepBox);
        d.Click(CSetupOptionDlg::kSaveButton);
        EXPECT_TRUE(d.IsWindowVisible()) << "the user's choices were thrown away";
        d.Click(CSetupOptionDlg::kCloseButton);
    });
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].find(settingsFile), std::string::npos) << asked_[0];
    EXPECT_EQ(test::ReadFileText(settingsFile), before);
    EXPECT_EQ(BeepsSince(packets), std::vector<bool> {});
}

TEST_F(SetupOptionDlgTest, AFileNameThatCannotNameTheEntryIsRefusedInPlainWords)
{
    // A name with parent-folder parts: from config/autostart, "../../evil.desktop" would land in
    // the scratch folder itself.
    UsePackageFileName("../../evil");
    RunSettings([](ScriptedSetup& d) {
        EXPECT_FALSE(d.Checked(200));
        d.Click(CSetupOptionDlg::kAutostartBox);
        d.Click(CSetupOptionDlg::kSaveButton);
    });
    ASSERT_EQ(asked_.size(), 1u);
    // The notice quotes the name as the package gave it.
    EXPECT_NE(asked_[0].find("“../../evil”"), std::string::npos) << asked_[0];
    // Nothing is created, neither the config folder nor a file two folders up.
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path() + "config"));
    EXPECT_FALSE(std::filesystem::exists(scratch_.Path() + "evil.desktop"));
}

TEST_F(SetupOptionDlgTest, ARefusedPriorityIsStoredAndToldOnce)
{
    // Scoped to the whole test, so every later ApplyPriority and save runs without the right to
    // raise.
    WithoutTheRightToRaisePriority unprivileged;
    if (!unprivileged.Holds())
        GTEST_SKIP() << "the test cannot take the right to raise priority from itself";
    // Step 4 is above normal and needs a raise.
    ASSERT_TRUE(Settings().WriteInt("Setup", "ProcessPriority", 4));
    const std::string refusedHigh = "系统不允许本软件提高自己的优先级，所选的优先级“高”已保存";
    {
        CSetupOptionDlg startUp(parent_, helper_);
        startUp.Load();
        startUp.ApplyPriority();
    }
    ASSERT_EQ(asked_.size(), 1u);
    // rfind from position 0 returns 0 only when the text starts with refusedHigh, so the rest of
    // the message is not compared.
    EXPECT_EQ(asked_[0].rfind(refusedHigh, 0), 0u) << asked_[0];
    EXPECT_EQ(plat::GetProcessNice(), niceBefore_) << "nothing pretends the raise happened";
    // The next start, and the dialog's own loading, say nothing more about the same step.
    {
        // The same refused step at the next start brings no second notice.
        CSetupOptionDlg startUp(parent_, helper_);
        startUp.Load();
        startUp.ApplyPriority();
    }
    // One modal run per step: set the slider, then save.
    const auto saveStep = [this](int step) {
        RunSettings([step](ScriptedSetup& d) {
            d.SetSliderPosition(step);
            d.Click(CSetupOptionDlg::kSaveButton);
        });
    };
    RunSettings([](ScriptedSetup& d) {
        // The refused step stays the one shown.
        EXPECT_EQ(d.SliderPosition(), 4) << "the setting stays";
        d.Click(CSetupOptionDlg::kCloseButton);
    });
    EXPECT_EQ(asked_.size(), 1u);

    // Another refused step is news; a lower one is applied; going back up from there waits
    // for the next start.
    saveStep(5);
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_NE(asked_[1].find("“最高”"), std::string::npos) << asked_[1];
    EXPECT_EQ(Stored("ProcessPriority"), "5");
    // Step 1 lowers the priority to nice 10, which needs no right, and no RefusedPriority key is
    // left afterwards.
    saveStep(1);
    EXPECT_EQ(plat::GetProcessNice(), 10);
    EXPECT_EQ(Stored("RefusedPriority"), "<none>");
    // Going from nice 10 up to step 2's nice 0 is a raise, refused without the right; the step is
    // stored for the next start and nice stays 10.
    saveStep(2);
    ASSERT_EQ(asked_.size(), 3u);
    EXPECT_EQ(asked_[2], "本软件现在的优先级低于所选的“中”，系统不允许它自己调高。\n"
                         "所选的优先级已保存，将在本软件下次以正常优先级启动时生效。");
    EXPECT_EQ(plat::GetProcessNice(), 10);
    EXPECT_EQ(Stored("ProcessPriority"), "2");
}

TEST_F(SetupOptionDlgTest, ShownAgainTheDialogLoadsAgainAndLooksTheSame)
{
    // One dialog object shown twice, so the second showing can be checked against the first.
    const auto dialog = std::make_shared<ScriptedSetup>(parent_, helper_);
    std::size_t pictures = 0;
    std::size_t colours = 0;
    const auto first = [&](ScriptedSetup& d) {
        // Counted on the first showing; equal counts on the second mean its load replaced pictures
        // and colour rects rather than adding to them.
        pictures = d.Pictures().size();
        colours = d.GetColorRects().size();
        d.Click(CSetupOptionDlg::kCloseButton);
    };
    EXPECT_EQ(RunSettings(first, dialog), plat::IDCANCEL);
    // Written between the two showings; radio box 300 on the second showing proves the settings
    // are read again.
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 0));
    const auto second = [&](ScriptedSetup& d) {
        EXPECT_EQ(d.Pictures().size(), pictures);
        EXPECT_EQ(d.GetColorRects().size(), colours);
        EXPECT_TRUE(d.Checked(300));
        d.Click(CSetupOptionDlg::kCloseButton);
    };
    EXPECT_EQ(RunSettings(second, dialog), plat::IDCANCEL);
    EXPECT_EQ(dialog->GetLoadedHotkeyMode(), 0);
}

// The window opens on its first control, not on the caption's close button, so that Enter
// never closes it unasked; the slider is named by its heading and wears the focus mark
// once keys move the focus.
TEST_F(SetupOptionDlgTest, TheFocusStartsOnTheSliderWhichIsNamedAndMarked)
{
    RunSettings([](ScriptedSetup& d) {
        const plat::HWND slider = d.FindControlWindow(CSetupOptionDlg::kPrioritySlider);
        ASSERT_NE(slider, plat::HWND{0});
        // Polled, since the focus may arrive after the script starts.
        EXPECT_TRUE(plat::test::WaitUntil([&] { return plat::GetFocus() == slider; }));
        EXPECT_EQ(plat::DescribeAccessible(slider).name, "进程优先级");
        EXPECT_EQ(plat::DescribeAccessible(slider).role, plat::AccessibleRole::Slider);
        const plat::Bitmap plain = test::Capture(slider);
        // Shows the focus mark as keyboard navigation would.
        plat::ShowKeyboardCues(d.GetSafeHwnd());
        const plat::Bitmap marked = test::Capture(slider);
        // The mark is a frame two pixels inside the slider's edge.
        EXPECT_NE(test::Rgb(plain, 2, 40), test::Rgb(marked, 2, 40));
        EXPECT_EQ(test::Rgb(plain, 0, 40), test::Rgb(marked, 0, 40));
        test::SaveShot(test::Capture(d.GetSafeHwnd()), "shipped-settings-slider-focused.png");
        d.Click(CSetupOptionDlg::kCloseButton);
    });
}

TEST_F(SetupOptionDlgTest, ASkinWithoutTheChoiceControlsStillSaves)
{
    // A skin with only ids 1 and 2, the save and defaults buttons. Saving must then keep the
    // loaded priority 1 and mode 1, and write the default beep 1, since Beep was never stored.
    test::UseSkin({{"Skin.xml", R"(<Index><Dialog WndControlID="106" XmlFileName="Setup.xml"/></Index>)"},
                   {"Setup.xml", R"(<Dialog Size="300,200"><Container>
                        <Button ControlId="1" Pos="10,150" ControlSize="0,0,80,30" Text="save"/>
                        <Button ControlId="2" Pos="100,150" ControlSize="0,0,80,30" Text="defaults"/>
                    </Container></Dialog>)"}});
    ASSERT_TRUE(Settings().WriteInt("Setup", "HotkeyMode", 1));
    ASSERT_TRUE(Settings().WriteInt("Setup", "ProcessPriority", 1));
    RunSettings([](ScriptedSetup& d) { d.Click(CSetupOptionDlg::kSaveButton); });
    EXPECT_TRUE(asked_.empty());
    EXPECT_EQ(Stored("ProcessPriority"), "1");
    EXPECT_EQ(Stored("Beep"), "1");
    EXPECT_EQ(Stored("HotkeyMode"), "1");

    // Restoring the defaults tells the engine the default beep, box or not.
    ASSERT_TRUE(Settings().WriteInt("Setup", "Beep", 0));
    std::size_t packets = 0;
    RunSettings([&](ScriptedSetup& d) {
        packets = engine_.ReceivedTypes().size();
        d.Click(CSetupOptionDlg::kDefaultsButton);
        // Ends the run without saving, once the defaults have been restored.
        d.EndDialog(plat::IDCANCEL);
    });
    // Restoring stored the default beep 1 even though the skin has no beep box.
    EXPECT_EQ(Stored("Beep"), "1");
    ASSERT_TRUE(engine_.WaitForPackets(packets + 1));
    EXPECT_EQ(BeepsSince(packets), std::vector<bool>{true});
}

}  // namespace
