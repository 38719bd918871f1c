/*
 * Packs the demo program, builds its main window offscreen with the shipped skin and a CMacroList
 * unpacked from the packed file, and drives the window through its controls, its window messages,
 * the tray and the settings file. SetUp needs a clean pack and the packed file's package offset
 * before it unpacks. TearDown destroys the window and clears the shared image cache, so each test
 * starts afresh. The engine answers across processes, so the tests poll with WaitUntil for up to
 * kEngineLimit instead of checking at once.
 */
#include "ui/CTalvenDlg.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "PackageOffsetField.h"
#include "PackedProgram.h"
#include "app/MacroList.h"
#include "plat/sys/Folders.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/ui/Icon.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/CVirtualTabCtrl.h"
#include "skin/SkinTestDialog.h"
#include "skin/resources/CImageManager.h"
#include "ui/CScriptContainerDlg.h"
#include "ui/PostedText.h"

namespace {

constexpr char kTitle[] = "Talven 演示 · Talven demo";
// Generous, in milliseconds: the engine's answers cross processes on a busy machine.
constexpr int kEngineLimit = 20000;

// The main window of the packed demo inside the test process, drawn offscreen, with the
// real engine behind it (without a display: it runs macros but draws no settings).
class MainWindowTest : public testing::Test {
protected:
    // DISPLAY is removed before SetUp runs, so the engine starts without a display.
    MainWindowTest() { environment_.Set("DISPLAY", std::nullopt); }

    void SetUp() override
    {
        // A failed pack leaves nothing to unpack, and its error text shows here.
        ASSERT_EQ(program_.PackError(), "");
        const std::string path = program_.ProgramFolder() + "demo";
        // Program values come from the packed demo's path; the tests later read settingsFile from
        // them.
        plat::SetProgramValues(plat::ProgramValuesFor(path));
        const auto offset = ReadPackageOffsetField(path);
        ASSERT_TRUE(offset);
        UnpackEnvironment unpack;
        unpack.executablePath = path;
        // The packed file is both the executable and the fallback, so unpacking reads only that
        // file.
        unpack.fallbackPath = path;
        unpack.packageOffset = offset->value;
        unpack.tempFolder = plat::TempFolder();
        unpack.appDataFolder = plat::AppDataFolder();
        unpack.nameStorePath = plat::AppDataFolder() + "Talven/names.ini";
        // Any unpacking error fails the test with its string id instead of showing a dialog.
        unpack.showError = [](unsigned id) { ADD_FAILURE() << "unpacking failed with string " << id; };

        ASSERT_NO_FATAL_FAILURE(test::UseShippedSkin());
        dialog_ = std::make_shared<CTalvenDlg>(std::make_unique<CMacroList>(unpack));
        ASSERT_TRUE(dialog_->CreateModeless(0));
        ASSERT_TRUE(dialog_->GetSafeHwnd());
        // One page for each demo macro.
        ASSERT_EQ(dialog_->GetScriptPages().size(), e2e::DemoMacros().size());
    }

    void TearDown() override
    {
        plat::test::MouseAway();
        if (dialog_ && dialog_->GetSafeHwnd())
            dialog_->DestroyWindow();
        // CImageManager has one instance for the whole process, so its images are cleared before
        // the next test loads the skin again.
        CImageManager::Instance().Clear();
    }

    // The tray icon registered for this dialog's window, if there is one.
    std::optional<plat::TrayIconState> Tray() const
    {
        for (const plat::TrayIconState& icon : plat::test::TrayIcons()) {
            if (icon.hwnd == dialog_->GetSafeHwnd())
                return icon;
        }
        return std::nullopt;
    }

    bool TrayShows(int iconId) const
    {
        const auto tray = Tray();
        return tray && tray->icon == plat::LoadIcon(iconId);
    }

    static std::string Caption(const std::shared_ptr<CScriptContainerDlg>& page, int id)
    {
        // Reads the text of the control window with the given id on a page.
        return plat::Window::FromHandle(page->FindControlWindow(id))->GetWindowText();
    }

    // Members are built in this order, so the demo is packed before DISPLAY is cleared, and
    // dialog_ is released first.
    e2e::PackedProgram program_;
    test::ScopedEnvironment environment_;
    std::shared_ptr<CTalvenDlg> dialog_;
};

TEST_F(MainWindowTest, TheTrayIconShowsWhileAMacroRunsAndItsTips)
{
    auto tray = Tray();
    ASSERT_TRUE(tray);
    EXPECT_EQ(tray->icon, plat::LoadIcon(CTalvenDlg::kProgramIcon));
    EXPECT_EQ(tray->tip, kTitle);

    const auto counter = dialog_->GetScriptPages()[0];
    // Notifies the counter page's owner as a click on its start button would.
    counter->FindControl(CScriptContainerDlg::kStartButton)->NotifyOwner(0);
    ASSERT_TRUE(plat::test::WaitUntil([&] { return TrayShows(CTalvenDlg::kRunningIcon); }, kEngineLimit));
    // The counter's tips reach the tray while it runs, and its page with its state.
    ASSERT_TRUE(plat::test::WaitUntil([&] { return Tray()->tip.rfind("计数 Count: ", 0) == 0; }, kEngineLimit))
        << Tray()->tip;
    // Text of the page's state label, which shows the run state together with the tip.
    const auto stateShown = [&](const std::shared_ptr<CScriptContainerDlg>& page) {
        return plat::Window::FromHandle(page->FindControlWindow(CScriptContainerDlg::kStateLabel))->GetWindowText();
    };
    ASSERT_TRUE(plat::test::WaitUntil([&] { return stateShown(counter).starts_with("运行中 · 计数 Count: "); },
                                      kEngineLimit))
        << stateShown(counter);
    EXPECT_EQ(counter->GetState().GetRun(), MacroPageState::Run::kRunning);
    // Another macro's page keeps to its own, idle macro.
    EXPECT_EQ(dialog_->GetScriptPages()[1]->GetState().GetRun(), MacroPageState::Run::kIdle);

    // Stopping the counter returns both the tray and the page to idle.
    counter->FindControl(CScriptContainerDlg::kStopButton)->NotifyOwner(0);
    ASSERT_TRUE(plat::test::WaitUntil([&] { return TrayShows(CTalvenDlg::kIdleIcon); }, kEngineLimit));
    EXPECT_EQ(Tray()->tip, kTitle);
    EXPECT_TRUE(plat::test::WaitUntil([&] { return stateShown(counter).empty(); }, kEngineLimit)) << stateShown(counter);
    EXPECT_FALSE(counter->GetState().Runs());
}

TEST_F(MainWindowTest, ATipWithoutARunningMacroShowsTheTitleAndTheIdleIcon)
{
    struct Case {
        const char* text;
        int running;
        int icon;
        std::string tip;
    };
    // When not running, the tray shows the idle icon and the title whatever the text is. When
    // running, it shows the running icon and the text, or the title when there is no text.
    for (const Case& c : {Case{"Hello", 0, CTalvenDlg::kIdleIcon, kTitle}, Case{nullptr, 0, CTalvenDlg::kIdleIcon, kTitle},
                          Case{"Hello", 1, CTalvenDlg::kRunningIcon, "Hello"},
                          Case{nullptr, 1, CTalvenDlg::kRunningIcon, kTitle}}) {
        SCOPED_TRACE(std::to_string(c.running) + (c.text ? c.text : "(no text)"));
        // WPARAM carries a posted_text handle or 0, and LPARAM carries the running value.
        // SendMessage returns only after the window has handled the message, so the tray can be
        // read at once.
        dialog_->SendMessage(CTalvenDlg::kTrayTip, c.text ? posted_text::Keep(c.text) : 0, c.running);
        EXPECT_EQ(Tray()->icon, plat::LoadIcon(c.icon));
        EXPECT_EQ(Tray()->tip, c.tip);
    }
}

TEST_F(MainWindowTest, EveryPageIsATabWhoseButtonsCarryItsMacrosHotkeys)
{
    // The pages in order carry F9, F10 and F11, first with no modifier, then with Ctrl, Alt and
    // Shift.
    const char* expected[][3] = {{"启动F9", "暂停/继续F10", "中止F11"},
                                 {"启动Ctrl+F9", "暂停/继续Ctrl+F10", "中止Ctrl+F11"},
                                 {"启动Alt+F9", "暂停/继续Alt+F10", "中止Alt+F11"},
                                 {"启动Shift+F9", "暂停/继续Shift+F10", "中止Shift+F11"}};
    const int buttons[] = {CScriptContainerDlg::kStartButton, CScriptContainerDlg::kPauseButton,
                           CScriptContainerDlg::kStopButton};
    const auto strip = std::dynamic_pointer_cast<CVirtualTabCtrl>(dialog_->FindControl(CTalvenDlg::kTabStrip));
    ASSERT_TRUE(strip);
    const auto& pages = dialog_->GetScriptPages();
    ASSERT_EQ(pages.size(), std::size(expected));
    EXPECT_EQ(strip->GetTabCount(), 1 + static_cast<int>(pages.size())) << "the instructions and one tab per macro";
    for (std::size_t page = 0; page < pages.size(); ++page) {
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Caption(pages[page], buttons[i]), expected[page][i]);
    }
}

TEST_F(MainWindowTest, ANewStopAllHotkeyIsStoredAndEveryPageReadsItsHotkeysAgain)
{
    const plat::Profile settings(plat::Program().settingsFile);
    // Each page will find a new stop hotkey of its own when it reads its hotkeys again.
    const char* macros[] = {"demo-counter", "demo-hello", "demo-reminder", "demo-greeting"};
    // Key codes written into each macro's own section, found by the macro's name.
    const int keys[] = {0x75, 0x76, 0x77, 0x74};  // F6, F7, F8, F5
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(settings.WriteInt(macros[i], "StopHotkey", keys[i]));

    // WPARAM 0x20077 holds key 0x77 in the low word and modifier 2 from bit 16 up.
    dialog_->SendMessage(CTalvenDlg::kStopAllHotkeyChanged, 0x77 | 2 << 16);
    // Stored as decimal text, since 0x77 is 119.
    EXPECT_EQ(settings.GetString("Hotkey", "EndHotkey", "", 16), "119");
    EXPECT_EQ(settings.GetString("Hotkey", "EndHotkeyMod", "", 16), "2");
    EXPECT_EQ(dialog_->GetStopAllHotkey(), 0x77u | 2u << 16);
    const auto& pages = dialog_->GetScriptPages();
    // Each page keeps its own modifier and takes the new key it reads from the settings.
    ASSERT_TRUE(plat::test::WaitUntil(
        [&] {
            return Caption(pages[0], CScriptContainerDlg::kStopButton) == "中止F6" &&
                   Caption(pages[1], CScriptContainerDlg::kStopButton) == "中止Ctrl+F7" &&
                   Caption(pages[2], CScriptContainerDlg::kStopButton) == "中止Alt+F8" &&
                   Caption(pages[3], CScriptContainerDlg::kStopButton) == "中止Shift+F5";
        },
        kEngineLimit))
        << Caption(pages[0], CScriptContainerDlg::kStopButton);
}

TEST_F(MainWindowTest, SmallSettingsWindowsGetTheSmallestPageWithTheButtonBandBelow)
{
    // Without a display the engine draws no settings windows: every page takes the smallest
    // settings area, 605 x 246, with the band of buttons below it, and the window frames it.
    for (const auto& page : dialog_->GetScriptPages()) {
        const plat::Rect place = page->GetRectInParent();
        EXPECT_EQ(place.Width(), 605);
        // The page's height is the 246-pixel settings area plus its band of buttons.
        EXPECT_EQ(place.Height(), 246 + page->GetBottomHeight());
        const plat::Rect client = dialog_->GetClientRect();
        // Two pixels of frame across the width.
        EXPECT_EQ(client.Width(), 605 + 2);
        EXPECT_EQ(client.Height(), place.bottom + 1) << "one pixel of frame below the page";
    }
}

TEST_F(MainWindowTest, AStopAllHotkeyThatCannotBeStoredIsRefusedAndTheOldOneStays)
{
    const std::string& path = plat::Program().settingsFile;
    const plat::Profile settings(path);
    ASSERT_TRUE(settings.WriteInt("Hotkey", "EndHotkey", 0x7A));
    const std::string before = test::ReadFileText(path);
    // Read-only, so writing the profile fails.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    const std::uint32_t hotkey = dialog_->GetStopAllHotkey();
    const auto& pages = dialog_->GetScriptPages();
    const std::string caption = Caption(pages[0], CScriptContainerDlg::kStopButton);
    std::vector<std::string> told;
    // Answers each message box at once and records its text, so a modal box cannot stall the test.
    plat::test::SetMessageBoxResponder([&](const plat::MessageBoxCall& call) {
        told.push_back(call.text);
        return plat::IDOK;
    });

    dialog_->SendMessage(CTalvenDlg::kStopAllHotkeyChanged, 0x77 | 2 << 16);
    // Cleared right away, so later message boxes are not answered by this responder.
    plat::test::SetMessageBoxResponder(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "设置无法保存到 " + path + "。");
    EXPECT_EQ(test::ReadFileText(path), before);
    EXPECT_EQ(dialog_->GetStopAllHotkey(), hotkey);
    // Any update posted to the pages arrives here, and the caption still has to be the old one.
    plat::PumpMessages();
    EXPECT_EQ(Caption(pages[0], CScriptContainerDlg::kStopButton), caption);
    // Gives write access back to the settings file.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(MainWindowTest, MinimisedToTheTrayAClickOnTheIconBringsTheWindowBack)
{
    // With a tray host present, minimising hides the window behind its icon.
    plat::test::SetTrayHost(true);
    dialog_->ShowWindow(plat::SW_SHOW);
    dialog_->FindControl(CTalvenDlg::kMinimiseButton)->NotifyOwner(0);
    EXPECT_FALSE(dialog_->IsWindowVisible());
    ASSERT_TRUE(plat::test::ClickTrayIcon(dialog_->GetSafeHwnd(), 1));
    ASSERT_TRUE(plat::test::WaitUntil([&] { return dialog_->IsWindowVisible(); }, kEngineLimit));
    EXPECT_FALSE(dialog_->IsIconic());
    // nullopt returns the tray to its default state for later tests.
    plat::test::SetTrayHost(std::nullopt);
}

TEST_F(MainWindowTest, WithoutATrayTheWindowIsMinimisedNeverLost)
{
    // No tray at all: an ordinary minimised window, which the window list brings back.
    plat::test::SetTrayHost(false);
    dialog_->ShowWindow(plat::SW_SHOW);
    dialog_->FindControl(CTalvenDlg::kMinimiseButton)->NotifyOwner(0);
    EXPECT_TRUE(dialog_->IsWindowVisible());
    EXPECT_TRUE(dialog_->IsIconic());

    // Hidden in a tray that then goes: the window comes back, minimised.
    dialog_->ShowWindow(plat::SW_RESTORE);
    plat::test::SetTrayHost(true);
    dialog_->FindControl(CTalvenDlg::kMinimiseButton)->NotifyOwner(0);
    ASSERT_FALSE(dialog_->IsWindowVisible());
    plat::test::SetTrayHost(false);
    // When the tray goes, the hidden window is shown again, still minimised, and its tray icon is
    // no longer shown.
    EXPECT_TRUE(plat::test::WaitUntil([&] { return dialog_->IsWindowVisible(); }, kEngineLimit));
    EXPECT_TRUE(dialog_->IsIconic());
    EXPECT_FALSE(plat::test::TrayIcons().at(0).shown);
    plat::test::SetTrayHost(std::nullopt);
}

}  // namespace
