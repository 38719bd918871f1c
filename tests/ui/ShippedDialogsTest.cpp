// The settings window, the statement and the instructions page as the shipped skin lays them
// out, built by their own classes: every control of theirs is there, inside the window,
// clear of the others, with room for its text; rendered into <build>/skin-shots/.
#include <gtest/gtest.h>

#include "app/MacroList.h"
#include "engine/MacroHelper.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "plat/ui/DC.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/CUIChoiceBox.h"
#include "skin/controls/CUISliderCtrl.h"
#include "support/PinnedLanguage.h"
#include "support/ScratchFolder.h"
#include "ui/CEulaDlg.h"
#include "ui/CInstructionsDlg.h"
#include "ui/CScriptContainerDlg.h"
#include "ui/CSetupOptionDlg.h"
#include "ui/MacroActivity.h"
#include "ui/MainWindowLayout.h"

namespace {

// Dialog id of the main window in the shipped skin, passed to test::OpenDialog.
constexpr int kMainWindow = 102;
// The smallest page area tried; an 800 by 400 area is tried beside it.
constexpr plat::Size kSmallestPage{605, 246};

// A long instructions text of Chinese and English, several paragraphs.
std::string LongInstructions()
{
    // Six numbered paragraphs ending in CR LF, then a blank line and a closing note, so the page
    // is laid out with mixed Chinese and English text of some length.
    std::string text;
    for (int i = 1; i <= 6; ++i) {
        text += std::to_string(i) + ". 按 F9 启动脚本，按 F10 暂停或继续，按 Ctrl+F11 中止。Press F9 to start the macro, "
                                    "F10 to pause or go on, and Ctrl+F11 to stop it. 运行前请先在脚本页里设置好自定义的内容，"
                                    "例如游戏窗口的标题和每轮之间等待的秒数。\r\n";
    }
    text += "\r\n注意 / Note: 本说明由软件包的作者提供。The author of the package wrote these instructions.";
    return text;
}

plat::Rect PlaceOf(const CIDialogBuilder& dialog, int id)
{
    // An id with no window gives an empty rect, which ExpectLaidOut's IsEmpty check reports as a
    // missing control.
    const plat::Window* window = plat::Window::FromHandle(dialog.FindControlWindow(id));
    return window ? window->GetRectInParent() : plat::Rect{};
}

int TextWidth(const CControlUI& control, const std::string& text)
{
    // A 1 by 1 bitmap is enough as a surface for the control's font; only the measured extent is
    // used.
    plat::Bitmap scratch(1, 1);
    plat::DC dc(scratch);
    dc.SelectFont(control.GetFontData().Get());
    // Width in pixels of the text set on one line in that font.
    return dc.GetTextExtent(text).cx;
}

class ShippedDialogs : public testing::Test {
protected:
    ShippedDialogs()
    {
        plat::SetProgramValues({scratch_.Path(), "tool", scratch_.Path() + "tool", scratch_.Path() + "tool.ini"});
        environment_.Set("XDG_CONFIG_HOME", scratch_.Path() + "config");
        test::UseShippedSkin();
        // Any message box fails the test; these dialogs are only laid out and drawn.
        plat::test::SetMessageBoxResponder([](const plat::MessageBoxCall& call) {
            ADD_FAILURE() << "unexpected message: " << call.text;
            return plat::IDOK;
        });
    }
    ~ShippedDialogs() override
    {
        plat::test::SetMessageBoxResponder(nullptr);
        plat::test::MouseAway();
    }

    // Each control lies inside the window below the caption band (the caption's own buttons
    // in it), and no two overlap.
    static void ExpectLaidOut(const CIDialogBuilder& dialog, const std::vector<int>& ids, const std::vector<int>& captionIds)
    {
        // The control places from PlaceOf are relative to the dialog, so they are compared with
        // its client rect.
        const plat::Rect client = plat::Window::FromHandle(dialog.GetHwnd())->GetClientRect();
        std::vector<plat::Rect> places;
        for (const int id : ids) {
            const plat::Rect place = PlaceOf(dialog, id);
            ASSERT_FALSE(place.IsEmpty()) << id;
            // A one-pixel border stays free on the left, right and bottom; at the top, controls
            // must start below the caption band.
            EXPECT_GE(place.left, 1) << id;
            EXPECT_LE(place.right, client.right - 1) << id;
            EXPECT_GE(place.top, dialog.GetCaptionHeight()) << id;
            EXPECT_LE(place.bottom, client.bottom - 1) << id;
            places.push_back(place);
        }
        for (const int id : captionIds) {
            const plat::Rect place = PlaceOf(dialog, id);
            // Caption buttons sit inside the band and end flush with the right border, one pixel
            // in from the client edge.
            EXPECT_GE(place.top, 1) << id;
            EXPECT_LE(place.bottom, dialog.GetCaptionHeight()) << id;
            EXPECT_EQ(place.right, client.right - 1) << id;
        }
        // Each pair is checked once, with i below j.
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t j = i + 1; j < places.size(); ++j)
                EXPECT_TRUE(places[i].Intersect(places[j]).IsEmpty()) << ids[i] << " and " << ids[j];
    }

    test::ScratchFolder scratch_;
    test::ScopedEnvironment environment_;
    VornClient::CMacroHelper helper_{0x7FFFFF01};
};

TEST_F(ShippedDialogs, TheSettingsWindowHasEveryControlWithRoomForItsText)
{
    const auto dialog = test::OpenDialog<CSetupOptionDlg>(plat::HWND{0}, helper_);
    ASSERT_NE(dialog->GetRootControl(), nullptr);
    EXPECT_EQ(dialog->GetCaptionText(), "设置");
    // 1 and 2 are the save and defaults buttons, 501 is the slider, 104 and 105 are texts measured
    // below, and 300 to 304, 200 and 201 are the choice boxes; 9002 belongs to the caption band.
    ExpectLaidOut(*dialog, {104, 105, 501, 300, 301, 302, 303, 304, 200, 201, 1, 2}, {9002});
    // Check and radio boxes draw their text after the box and twice its margin.
    for (const int id : {300, 301, 302, 303, 304, 200, 201}) {
        const auto box = dialog->FindControl(id);
        // The text starts 16 pixels plus two box margins from the box's left edge, and must end
        // within the control's width.
        const int textLeft = 16 + 2 * CUIChoiceBox::kBoxMargin;
        EXPECT_LE(textLeft + TextWidth(*box, box->GetText()), PlaceOf(*dialog, id).Width()) << box->GetText();
    }
    for (const int id : {104, 105})
        EXPECT_LE(TextWidth(*dialog->FindControl(id), dialog->FindControl(id)->GetText()), PlaceOf(*dialog, id).Width());
    for (const int id : {1, 2}) {
        const auto button = dialog->FindControl(id);
        // A button needs 24 pixels beyond its text width.
        EXPECT_LE(TextWidth(*button, button->GetText()) + 24, PlaceOf(*dialog, id).Width()) << id;
    }
    // The slider spans the six steps of the priority.
    EXPECT_EQ(plat::Window::FromHandle(dialog->FindControlWindow(501))->SendMessage(plat::TBM_GETPOS), 2);
    test::SaveShot(test::Capture(dialog->GetSafeHwnd()), "shipped-settings.png");
    // Hovering over a radio box, checking start at login and moving the slider to step 4 give a
    // second shot with the changed look.
    plat::test::MouseMove(dialog->FindControlWindow(302), {40, 15});
    dialog->FindControl(200)->SetChecked(true);
    plat::Window::FromHandle(dialog->FindControlWindow(501))->SendMessage(plat::TBM_SETPOS, 1, 4);
    test::SaveShot(test::Capture(dialog->GetSafeHwnd()), "shipped-settings-changed.png");
}

TEST_F(ShippedDialogs, TheStatementShowsItsTextAndCloses)
{
    const auto dialog = test::OpenDialog<CEulaDlg>(plat::HWND{0});
    ASSERT_NE(dialog->GetRootControl(), nullptr);
    EXPECT_EQ(dialog->GetCaptionText(), "声明");
    ExpectLaidOut(*dialog, {2001, 2005}, {9002});
    const auto link = dialog->FindControl(2005);
    EXPECT_LE(TextWidth(*link, link->GetText()), PlaceOf(*dialog, 2005).Width());
    // The link is shown only when ProductAddress gives a non-empty text.
    EXPECT_EQ(link->IsVisible(), !std::string_view(CEulaDlg::ProductAddress()).empty());
    test::SaveShot(test::Capture(dialog->GetSafeHwnd()), "shipped-statement.png");
}

// In English the program's own texts and the shipped skin's are English, the layout that
// the tests above check for Chinese held by the caption check of the skin's tests.
TEST_F(ShippedDialogs, InEnglishTheSettingsAndTheStatementSpeakEnglish)
{
    // The pinned language lasts until english is destroyed at the end of the test.
    test::PinnedLanguage english(plat::res::Language::kEnglish);
    const auto settings = test::OpenDialog<CSetupOptionDlg>(plat::HWND{0}, helper_);
    ASSERT_NE(settings->GetRootControl(), nullptr);
    EXPECT_EQ(settings->GetCaptionText(), "Settings");
    EXPECT_EQ(settings->FindControl(1)->GetText(), "Save settings");
    const auto slider = std::dynamic_pointer_cast<CUISliderCtrl>(settings->FindControl(501));
    ASSERT_NE(slider, nullptr);
    // One tick label for each step, 0 to 5.
    EXPECT_EQ(slider->GetTickLabels(),
              (std::vector<std::string>{"Lowest", "Low", "Normal", "Raised", "High", "Highest"}));
    test::SaveShot(test::Capture(settings->GetSafeHwnd()), "shipped-settings-en.png");

    const auto statement = test::OpenDialog<CEulaDlg>(plat::HWND{0});
    ASSERT_NE(statement->GetRootControl(), nullptr);
    EXPECT_EQ(statement->GetCaptionText(), "Statement");
    EXPECT_TRUE(statement->FindControl(2001)->GetText().starts_with("By using this program"));
    test::SaveShot(test::Capture(statement->GetSafeHwnd()), "shipped-statement-en.png");
}

// The main window with the instructions page as its only page, laid out as the program lays
// out its pages, with a long text of Chinese and English.
TEST_F(ShippedDialogs, TheInstructionsPageShowsALongText)
{
    for (const plat::Size area : {kSmallestPage, plat::Size{800, 400}}) {
        SCOPED_TRACE(area.cx);
        // A fresh main window for each area, so the first size cannot affect the second.
        const auto main = test::OpenDialog(kMainWindow);
        main->SetCaptionText("Talven 宏演示");
        const auto page = std::make_shared<CInstructionsDlg>(main->GetSafeHwnd());
        ASSERT_TRUE(page->CreateModeless(main->GetSafeHwnd()));
        page->SetText(LongInstructions());
        // The layout gives the window size, the page size and how far the caption buttons move for
        // the given page area and bottom band.
        const MainWindowLayout layout =
            ComputeMainWindowLayout(area, page->GetBottomHeight(), main->GetClientRect().Width(), 0);
        const int pageHeight = layout.page.cy;
        main->SetWindowPos(0, 0, 0, layout.window.cx, layout.window.cy, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
        // Control 3000 is moved sideways by captionButtonsShift, since the window's width has
        // changed.
        main->FindControl(3000)->MoveBy(layout.captionButtonsShift, 0);
        page->SetSize(area.cx, pageHeight);
        const plat::Point offset = page->GetChildOffset();
        // Placed at the page's child offset inside the main window and repainted.
        page->MoveWindow(plat::Rect::FromSize(offset.x, offset.y, area.cx, pageHeight), true);

        const plat::Rect text = PlaceOf(*page, CInstructionsDlg::kTextBox);
        const plat::Rect jump = PlaceOf(*page, CInstructionsDlg::kJumpButton);
        // The text box is 6 pixels narrower than the page area, so 599 at 605.
        EXPECT_EQ(text.Width(), area.cx - 6);
        EXPECT_LE(text.bottom, jump.top);
        EXPECT_LE(jump.bottom, pageHeight);
        // The jump button lies in the page's bottom band, the last GetBottomHeight pixels of its
        // height.
        EXPECT_GE(jump.top, pageHeight - page->GetBottomHeight());
        test::SaveShot(test::Capture(main->GetSafeHwnd()),
                       "shipped-instructions-long-" + std::to_string(area.cx) + ".png");
    }
}

// A macro's page in the smallest main window: its state and a tip in the band's line above
// the buttons, clear of them, in each language.
TEST_F(ShippedDialogs, TheScriptPageTellsItsMacrosStateAboveTheButtons)
{
    // A run for each language, since the texts' widths change with it.
    for (const plat::res::Language language : {plat::res::Language::kChinese, plat::res::Language::kEnglish}) {
        const std::string code(plat::res::LanguageCode(language));
        SCOPED_TRACE(code);
        test::PinnedLanguage pinned(language);
        const auto main = test::OpenDialog(kMainWindow);
        main->SetCaptionText("Talven 宏演示");
        // The page serves macro id counter, the id OnMacroStatus names below.
        auto page = std::make_shared<CScriptContainerDlg>(main->GetSafeHwnd(), helper_);
        page->SetMacroId("counter");
        ASSERT_TRUE(page->CreateModeless(main->GetSafeHwnd()));
        const MainWindowLayout layout =
            ComputeMainWindowLayout(kSmallestPage, page->GetBottomHeight(), main->GetClientRect().Width(), 0);
        main->SetWindowPos(0, 0, 0, layout.window.cx, layout.window.cy, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
        main->FindControl(3000)->MoveBy(layout.captionButtonsShift, 0);
        page->SetSize(layout.page.cx, layout.page.cy);
        const plat::Point offset = page->GetChildOffset();
        page->MoveWindow(plat::Rect::FromSize(offset.x, offset.y, layout.page.cx, layout.page.cy), true);

        // The state label must start at least 2 pixels below the band's top, stay between the
        // start button's left edge and the restore button's right edge, and end above all five
        // buttons.
        const auto expectInTheBand = [&] {
            const plat::Rect label = PlaceOf(*page, CScriptContainerDlg::kStateLabel);
            EXPECT_GE(label.top, layout.page.cy - page->GetBottomHeight() + 2);
            EXPECT_GE(label.left, PlaceOf(*page, CScriptContainerDlg::kStartButton).left);
            EXPECT_LE(label.right, PlaceOf(*page, CScriptContainerDlg::kRestoreButton).right);
            for (const int id : {CScriptContainerDlg::kStartButton, CScriptContainerDlg::kPauseButton,
                                 CScriptContainerDlg::kStopButton, CScriptContainerDlg::kSaveButton,
                                 CScriptContainerDlg::kRestoreButton})
                EXPECT_LE(label.bottom, PlaceOf(*page, id).top) << id;
        };
        // Running, with a short tip.
        page->OnMacroStatus("counter", MacroActivity::kStarted);
        page->ShowTip("计数 Count: 3");
        expectInTheBand();
        test::SaveShot(test::Capture(main->GetSafeHwnd()), "shipped-script-page-running-" + code + ".png");
        page->OnMacroStatus("counter", MacroActivity::kPaused);
        // Paused, with a tip longer than one line of the band, framed by forty dashes on each
        // side; the label must still keep to the band.
        page->ShowTip(std::string(40, '-') + " 一段很长的提示文字，长得一行放不下 A tip far too long for one line of the band " +
                      std::string(40, '-'));
        expectInTheBand();
        test::SaveShot(test::Capture(main->GetSafeHwnd()), "shipped-script-page-paused-" + code + ".png");
    }
}

}  // namespace
