/*
 * Tests the error dialog in three ways: the dialog template built for a message, the help address
 * taken from an error code, and a real run. In the run, a program that cannot read its own file
 * shows error 2003 while a watcher window reads the modal dialog and closes it.
 */
#include "ui/CErrorMessageDlg.h"

#include <gtest/gtest.h>

#include "app/MacroList.h"
#include "plat/ui/App.h"
#include "plat/ui/RecordingWindow.h"
#include "plat/ui/Screenshot.h"
#include "skin/SkinShots.h"
#include "support/ScratchFolder.h"

namespace {

constexpr int kIconWidth = 32;

TEST(ErrorDialogTemplate, ItsSizeFollowsTheLinesInDialogUnits)
{
    struct Case {
        std::string message;
        plat::Size size;
    };
    const Case cases[] = {
        {"#2003:加载脚本文件失败！", {200, 79}},
        {"#1\n2\n3\n4\n5\n6\n7", {200, 95}},
        // A long line widens the dialog by 4.5 units a column, beside the icon.
        {"#" + std::string(59, 'x'), {60 * 9 / 2 + kIconWidth, 79}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const plat::DialogTemplate t = CErrorMessageDlg::BuildTemplate(c.message, kIconWidth);
        EXPECT_EQ(t.size, c.size);
        EXPECT_EQ(t.units, plat::TemplateUnits::DialogUnits);
        ASSERT_EQ(t.items.size(), 3u);
        // The text takes the height less 39 units, which is 40 for a 79-unit dialog.
        const int textHeight = c.size.cy - 39;
        EXPECT_EQ(t.items[1].rect, (plat::Rect{7 + kIconWidth, 7, c.size.cx - 7, 7 + textHeight}));
        // For a 200-unit width the button spans 56 to 136, since (200 − 87) / 2 = 56, and it
        // starts 5 units below the text.
        const int buttonLeft = (c.size.cx - 87) / 2;
        EXPECT_EQ(t.items[2].rect, (plat::Rect{buttonLeft, 12 + textHeight, buttonLeft + 80, 27 + textHeight}));
    }
}

TEST(ErrorDialogHelp, TheAddressIsTheErrorCodeBetweenPrefixAndSuffix)
{
    // With an empty prefix and suffix, the address is only the digits between '#' and ':'.
    EXPECT_EQ(CErrorMessageDlg::HelpAddress("#2003:加载脚本文件失败！", "", ""), "2003");
    EXPECT_EQ(CErrorMessageDlg::HelpAddress("#2003:x", "https://help.example/e", "&lang=zh&v=1"),
              "https://help.example/e2003?lang=zh?v=1");
    // The build leaves the prefix empty: there is no help site, and nothing opens.
    EXPECT_FALSE(CErrorMessageDlg::OpenHelpPage("2003", ""));
}

TEST(ErrorDialog, AProgramThatCannotReadItsOwnFileShowsError2003)
{
    plat::InitWindowSystem();
    const test::ScratchFolder scratch;
    UnpackEnvironment unpack;
    // Neither path exists, so reading the package fails and showError is called.
    unpack.executablePath = scratch.Path() + "gone";
    unpack.fallbackPath = scratch.Path() + "gone-too";
    unpack.packageOffset = 4096;
    unpack.tempFolder = scratch.Folder("temp");
    unpack.appDataFolder = scratch.Folder("data");
    unpack.nameStorePath = scratch.Path() + "names.ini";
    unpack.showError = [](unsigned id) { CErrorMessageDlg::ShowError(0, id); };

    // While the dialog runs modally, a timer of another window looks at it and answers it.
    std::string shown;
    plat::Size client;
    plat::Size expected;
    plat::testing::RecordingWindow watcher;
    ASSERT_TRUE(watcher.Create({"watcher", plat::WS_POPUP, 0, plat::Rect::FromSize(0, 0, 10, 10)}));
    // On each tick before the dialog is active, the handler returns 0 and waits for the next tick.
    watcher.handler = [&](plat::UINT message, plat::WPARAM, plat::LPARAM) -> std::optional<plat::LRESULT> {
        if (message != plat::WM_TIMER)
            return std::nullopt;
        auto* dialog = dynamic_cast<CErrorMessageDlg*>(plat::Window::FromHandle(plat::GetActiveWindow()));
        if (!dialog)
            return 0;
        // Killing the timer makes the handler act only once.
        watcher.KillTimer(1);
        shown = dialog->GetMessage();
        const plat::Rect inside = dialog->GetClientRect();
        client = {inside.Width(), inside.Height()};
        // The client area should equal the 200 x 79 template mapped into pixels.
        const plat::Rect units = dialog->MapDialogRect({0, 0, 200, 79});
        expected = {units.Width(), units.Height()};
        if (auto picture = plat::CaptureWindow(dialog->GetSafeHwnd()))
            test::SaveShot(*picture, "error-dialog-2003.png");
        // IDOK ends the modal run, so the CMacroList constructor below can return.
        dialog->SendMessage(plat::WM_COMMAND, plat::IDOK);
        return 0;
    };
    ASSERT_TRUE(watcher.SetTimer(1, 50));

    // Constructing the list unpacks, fails and shows the dialog; the watcher's timer messages are
    // handled during that modal run.
    const CMacroList package(unpack);
    EXPECT_EQ(shown, "#2003:加载脚本文件失败！");
    EXPECT_EQ(client, expected);
    // No macros after the failed unpack.
    EXPECT_EQ(package.MacroCount(), 0u);
}

}  // namespace
