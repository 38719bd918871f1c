/*
 * Tests the script page dialog against a fake engine. The fixture registers a fresh host id with
 * the fake, points the program values at a scratch folder, loads a skin whose page is kPage and
 * keeps a hidden parent; each test opens the page modeless under that parent. Most tests first
 * start the helper and add a macro with known hotkeys, then record how many packets the fake has
 * received and check only the ones that came after, or read captions and the state label. Message
 * boxes are answered by the test responder, which the destructor clears so it does not reach the
 * next test.
 */
#include "ui/CScriptContainerDlg.h"

#include <gtest/gtest.h>

#include "engine/FakeEngine.h"
#include "engine/MacroHelper.h"
#include "engine/MessageTypes.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "skin/ProbeControl.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/CUIButton.h"
#include "skin/controls/ControlFactory.h"
#include "ui/MacroActivity.h"

using test::ProbeControl;
// Lets the skin XML's Probe elements be built as ProbeControl.
TALVEN_REGISTER_CONTROL("Probe", ProbeControl)

namespace {

using namespace VornProto;

// The page's buttons sit in its bottom band; their positions are offsets that the first
// size change moves into place.
constexpr char kPage[] = R"(<Dialog Size="640,430" ChildDialogOffest="1,30" BottomHeight="1"><Container>
    <Container ControlId="2000"><Probe ControlId="1001" Pos="10,-40" ControlSize="0,0,90,30"/>
                                <Probe ControlId="1002" Pos="110,-40" ControlSize="0,0,90,30"/>
                                <Probe ControlId="1003" Pos="210,-40" ControlSize="0,0,90,30"/>
                                <Probe ControlId="1004" Pos="310,-40" ControlSize="0,0,40,30"/></Container>
    <Container ControlId="3000"><Probe ControlId="1005" Pos="400,-40" ControlSize="0,0,90,30"/>
                                <Probe ControlId="1006" Pos="500,-40" ControlSize="0,0,90,30"/></Container>
    </Container></Dialog>)";

// A band with the state label over the start button.
constexpr char kStatePage[] = R"(<Dialog Size="640,430" BottomHeight="40"><Container>
    <Container ControlId="2000"><Label ControlId="1007" Pos="10,-38" ControlSize="0,0,300,16"/>
                                <Button ControlId="1001" Pos="10,-20" ControlSize="0,0,90,20"/></Container>
    </Container></Dialog>)";

// Members are built in declaration order, so scratch_ and hostId_ exist before engine_ and helper_
// are built from hostId_.
class ScriptPageTest : public testing::Test {
protected:
    ScriptPageTest() : hostId_(enginetest::UniqueHostId()), engine_(hostId_), helper_(hostId_)
    {
        helper_.SetRunner({[] { return true; }, [] {}});
        // The program's folder and settings file are rooted in the scratch folder, so the settings
        // a test writes through Program().settingsFile are the ones the page reads.
        plat::SetProgramValues({scratch_.Path(), "tool", scratch_.Path() + "tool", scratch_.Path() + "tool.ini"});
        test::UseSkin({{"Skin.xml", R"(<Root><Dialog WndControlID="104" XmlFileName="Page.xml"/></Root>)"},
                       {"Page.xml", kPage}});
        EXPECT_TRUE(parent_.Create({"main", plat::WS_POPUP, 0, plat::Rect::FromSize(0, 0, 700, 500)}));
    }

    ~ScriptPageTest() override { plat::test::SetMessageBoxResponder(nullptr); }

    // The fake's queued answer to AddMacro gives "counter" the hotkeys 0x78, 0x79 and 0x7A, with
    // stop modifier 2; the caption test shows those as F9, F10 and Ctrl+F11.
    void StartWithMacro()
    {
        ASSERT_TRUE(helper_.Start(4, 0));
        _MacroInfo info;
        info.set_macro_id("counter");
        info.set_macro_name("Counter");
        info.set_begin_hotkey(0x78);  // F9
        info.set_pause_hotkey(0x79);
        info.set_stop_hotkey(0x7A);
        info.set_stop_hotkey_mod(2);
        engine_.QueueAddAnswer(info);
        ASSERT_TRUE(helper_.AddMacro(scratch_.Path() + "Mac1.tmp", true));
    }

    std::shared_ptr<CScriptContainerDlg> OpenPage(const std::string& macroId = "counter")
    {
        // The id is set before CreateModeless; the captions checked right after opening already
        // carry that macro's hotkeys.
        auto page = std::make_shared<CScriptContainerDlg>(parent_.GetSafeHwnd(), helper_);
        page->SetMacroId(macroId);
        EXPECT_TRUE(page->CreateModeless(parent_.GetSafeHwnd()));
        return page;
    }

    std::vector<std::uint8_t> TypesSince(std::size_t first) const
    {
        const auto types = engine_.ReceivedTypes();
        // first is clamped to the count, so a count past the end gives an empty vector instead of
        // an iterator out of range.
        return {types.begin() + static_cast<std::ptrdiff_t>(std::min(first, types.size())), types.end()};
    }

    void Press(const std::shared_ptr<CScriptContainerDlg>& page, int id)
    {
        // Presses by the control's notice to its owner, not by a mouse click, so no window input
        // is needed.
        page->FindControl(id)->NotifyOwner(0);
    }

    std::string Caption(const std::shared_ptr<CScriptContainerDlg>& page, int id)
    {
        // The result of FromHandle is dereferenced, so the id must name a control with its own
        // window.
        return plat::Window::FromHandle(page->FindControlWindow(id))->GetWindowText();
    }

    std::shared_ptr<CScriptContainerDlg> OpenStatePage()
    {
        // Swaps in the state page's skin before opening; no macro is started, so the page's
        // "counter" is driven only by status notices.
        test::UseSkin({{"Skin.xml", R"(<Root><Dialog WndControlID="104" XmlFileName="Page.xml"/></Root>)"},
                       {"Page.xml", kStatePage}});
        return OpenPage();
    }

    test::ScratchFolder scratch_;
    std::uint32_t hostId_;
    enginetest::FakeEngine engine_;
    VornClient::CMacroHelper helper_;
    plat::Window parent_;
};

TEST_F(ScriptPageTest, ThePageAsksTheEngineToDrawTheSettingsIntoIt)
{
    StartWithMacro();
    const std::size_t before = engine_.ReceivedTypes().size();
    const auto page = OpenPage();
    // The first packet after the recorded count is the request to draw the settings into the page.
    ASSERT_TRUE(engine_.WaitForPackets(before + 1));
    const auto received = engine_.Received();
    const auto& show = received[before].As<_ShowSetupWindow_R>();
    EXPECT_EQ(show.macro_id(), "counter");
    EXPECT_EQ(show.list_column_1(), "可以自定义的内容");
    EXPECT_EQ(show.list_column_2(), "设置(单击修改)");
    EXPECT_EQ(show.no_user_var_prompt(), "没有自定义的内容");
    EXPECT_FALSE(show.debug());
}

TEST_F(ScriptPageTest, CaptionsCarryTheHotkeysAndNothingIsSentForThePackagesOwn)
{
    StartWithMacro();
    const auto page = OpenPage();
    EXPECT_EQ(Caption(page, 1001), "启动F9");
    EXPECT_EQ(Caption(page, 1002), "暂停/继续F10");
    EXPECT_EQ(Caption(page, 1003), "中止Ctrl+F11");
    EXPECT_EQ(page->GetStartHotkey(), 0x78u);
    // The modifier sits above the key code: 2 << 16 | 0x7A gives 0x2007A.
    EXPECT_EQ(page->GetStopHotkey(), 0x2007Au);
    const auto types = engine_.ReceivedTypes();
    // Nothing is stored for "counter" here, so the package's own hotkeys stand and no hotkey
    // change is sent.
    EXPECT_EQ(std::count(types.begin(), types.end(), MT_SET_MACRO), 0);
}

TEST_F(ScriptPageTest, AStoredHotkeyThatDiffersSendsAllThree)
{
    StartWithMacro();
    const plat::Profile settings(plat::Program().settingsFile);
    // Only the pause hotkey differs from the package's, yet the packet sent carries all three, the
    // stop hotkey keeping its modifier 2.
    ASSERT_TRUE(settings.WriteInt("counter", "BeginHotkey", 0x78));  // the package's own
    ASSERT_TRUE(settings.WriteInt("counter", "PauseHotkey", 0));
    ASSERT_TRUE(settings.WriteInt("counter", "BeginHotkeyMod", 0));
    const std::size_t before = engine_.ReceivedTypes().size();
    const auto page = OpenPage();
    EXPECT_EQ(Caption(page, 1002), "暂停/继续<无>");
    // Two packets: the request to draw the settings, then the hotkey change, which is the last one
    // received.
    ASSERT_TRUE(engine_.WaitForPackets(before + 2));
    const auto received = engine_.Received();
    const auto& set = received.back().As<_SetMacro_R>();
    EXPECT_EQ(set.macro_info().begin_hotkey(), 0x78u);
    EXPECT_EQ(set.macro_info().pause_hotkey(), 0u);
    EXPECT_EQ(set.macro_info().stop_hotkey(), 0x7Au);
    EXPECT_EQ(set.macro_info().stop_hotkey_mod(), 2u);

    // The stop-all hotkey changed: the page reads its hotkeys again.
    ASSERT_TRUE(settings.WriteInt("counter", "StopHotkey", 0x77));
    // With StopHotkey 0x77 and the modifier still 2, the reread caption reads Ctrl+F8.
    page->SendMessage(CScriptContainerDlg::kReloadHotkeys);
    EXPECT_EQ(Caption(page, 1003), "中止Ctrl+F8");
}

TEST_F(ScriptPageTest, ButtonsSendTheirRequests)
{
    StartWithMacro();
    const auto page = OpenPage();
    const std::size_t before = engine_.ReceivedTypes().size();
    int asked = 0;
    // The first confirmation is refused, every later one accepted.
    plat::test::SetMessageBoxResponder([&](const plat::MessageBoxCall& call) {
        ++asked;
        EXPECT_EQ(call.text, "您设置的内容都会被恢复为默认，确认吗？");
        return asked == 1 ? plat::IDNO : plat::IDYES;
    });
    // 1001, 1002 and 1003 send run, flip and stop; 1005 sends a save; 1006 asks each time, so the
    // first press, refused, sends nothing and the second sends a restore; the expected list holds
    // no packet from 1004.
    for (int id : {1001, 1002, 1003, 1005, 1006, 1006, 1004})
        Press(page, id);
    ASSERT_TRUE(engine_.WaitForPackets(before + 5));
    EXPECT_EQ(TypesSince(before), (std::vector<std::uint8_t>{MT_RUN_MACRO, MT_FLIP_MACRO_STATE, MT_STOP_MACRO,
                                                             MT_SAVE_OR_RESTORE_VORNUI_ATTR,
                                                             MT_SAVE_OR_RESTORE_VORNUI_ATTR}));
    const auto received = engine_.Received();
    // The save from 1005 comes before the restore from the second 1006.
    EXPECT_TRUE(received[before + 3].As<_SaveOrRestroeVornUIAttr_R>().is_save());
    EXPECT_FALSE(received[before + 4].As<_SaveOrRestroeVornUIAttr_R>().is_save());
    // Both presses of 1006 asked; no other press did.
    EXPECT_EQ(asked, 2);
}

TEST_F(ScriptPageTest, ValuesTheEngineCouldNotSaveAreToldOnlyThen)
{
    StartWithMacro();
    const auto page = OpenPage();
    std::vector<std::string> told;
    plat::test::SetMessageBoxResponder([&](const plat::MessageBoxCall& call) {
        told.push_back(call.text);
        return plat::IDOK;
    });
    // The engine's "user variables not saved" (its file cannot be written), then a save that works.
    engine_.SetResult(MT_SAVE_OR_RESTORE_VORNUI_ATTR, 8);
    // The engine's result 8 makes the page tell the user once.
    Press(page, 1005);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "设置的内容未能保存，修改后的值只在本软件关闭前有效。");
    engine_.SetResult(MT_SAVE_OR_RESTORE_VORNUI_ATTR, 0);
    // With result 0 the save works and nothing is told, so the count stays at one.
    Press(page, 1005);
    EXPECT_EQ(told.size(), 1u);
}

TEST_F(ScriptPageTest, StartAndStopNeedAStartedEngine)
{
    // Registered, but the engine refused the hotkeys: the helper can talk to it, yet the
    // engine was never started for this host, so start and stop stay with the page.
    engine_.SetResult(MT_ENABLE_HOTKEY, 1);
    // The fake refuses MT_ENABLE_HOTKEY with 1, so Start fails.
    ASSERT_FALSE(helper_.Start(4, 0));
    const auto page = OpenPage("unknown");
    const std::size_t before = engine_.ReceivedTypes().size();
    plat::test::SetMessageBoxResponder([](const plat::MessageBoxCall&) { return plat::IDYES; });
    // Start and stop send nothing; only the flip from 1002, the save from 1005 and the accepted
    // restore from 1006 reach the engine.
    for (int id : {1001, 1003, 1002, 1005, 1006})
        Press(page, id);
    ASSERT_TRUE(engine_.WaitForPackets(before + 3));
    EXPECT_EQ(TypesSince(before), (std::vector<std::uint8_t>{MT_FLIP_MACRO_STATE, MT_SAVE_OR_RESTORE_VORNUI_ATTR,
                                                             MT_SAVE_OR_RESTORE_VORNUI_ATTR}));
    // An unknown macro keeps the old hotkeys and captions.
    EXPECT_EQ(page->GetStartHotkey(), 0u);
}

TEST_F(ScriptPageTest, ButtonGroupsFollowThePageSizeWithoutDrift)
{
    StartWithMacro();
    const auto page = OpenPage();
    const auto place = [&](int id) { return plat::Window::FromHandle(page->FindControlWindow(id))->GetRectInParent(); };
    // Three rounds between two sizes would show any drift if moves piled up across resizes.
    for (int round = 0; round < 3; ++round) {
        page->SetWindowPos(0, 0, 0, 800, 300, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
        page->SetWindowPos(0, 0, 0, 605, 246, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
    }
    // At 700x300: 1001 moves by (0, 299) to (10, 259), and 1005 by (700 - 605, 299) = (95, 299) to
    // (495, 259).
    page->SetWindowPos(0, 0, 0, 700, 300, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
    // Left group: moved by (0, height - 1); right group: by (width - 605, height - 1).
    EXPECT_EQ(place(1001).TopLeft(), (plat::Point{10, -40 + 299}));
    EXPECT_EQ(place(1003).TopLeft(), (plat::Point{210, -40 + 299}));
    EXPECT_EQ(place(1005).TopLeft(), (plat::Point{400 + 95, -40 + 299}));
    EXPECT_EQ(place(1006).TopLeft(), (plat::Point{500 + 95, -40 + 299}));
}

TEST_F(ScriptPageTest, TheBandShowsItsOwnMacrosStateAndHoldsStartDownWhileItRuns)
{
    const auto page = OpenStatePage();
    // The start button must be a CUIButton, since the test reads whether it is latched.
    const auto start = std::dynamic_pointer_cast<CUIButton>(page->FindControl(CScriptContainerDlg::kStartButton));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Caption(page, CScriptContainerDlg::kStateLabel), "");
    EXPECT_FALSE(start->IsLatched());
    struct Notice {
        const char* macroId;
        int status;
        const char* shown;
        bool held;
    };
    // Notices for "hello" change nothing; status 9 leaves the state as it was; an end clears the
    // label and releases start, and a pause after an end latches it again.
    const Notice notices[] = {
        {"counter", MacroActivity::kStarted, "运行中", true},
        {"hello", MacroActivity::kEnded, "运行中", true},  // another macro's page
        {"counter", MacroActivity::kPaused, "已暂停", true},
        {"hello", MacroActivity::kStarted, "已暂停", true},
        {"counter", MacroActivity::kContinued, "运行中", true},
        {"counter", 9, "运行中", true},  // no status the engine sends
        {"counter", MacroActivity::kEnded, "", false},
        {"counter", MacroActivity::kPaused, "已暂停", true},
        {"counter", MacroActivity::kEnded, "", false},
    };
    for (const Notice& notice : notices) {
        SCOPED_TRACE(testing::Message() << notice.macroId << " " << notice.status);
        page->OnMacroStatus(notice.macroId, notice.status);
        EXPECT_EQ(Caption(page, CScriptContainerDlg::kStateLabel), notice.shown);
        EXPECT_EQ(start->IsLatched(), notice.held);
    }
}

TEST_F(ScriptPageTest, ATipStaysUntilARunChangesOrItsTimeIsUpOutlivesTheRunsEndAndALongOneIsCut)
{
    const auto page = OpenStatePage();
    const auto shown = [&] { return Caption(page, CScriptContainerDlg::kStateLabel); };
    page->ShowTip("计数 Count: 1");
    EXPECT_EQ(shown(), "计数 Count: 1");
    // Once the macro runs, the state replaces the lone tip; later tips follow the state after " ·
    // ", with their newlines turned into spaces.
    page->OnMacroStatus("counter", MacroActivity::kStarted);
    EXPECT_EQ(shown(), "运行中");
    page->ShowTip("计数 Count: 2\nnext");
    EXPECT_EQ(shown(), "运行中 · 计数 Count: 2 next");
    page->OnMacroStatus("hello", MacroActivity::kPaused);
    EXPECT_EQ(shown(), "运行中 · 计数 Count: 2 next");
    // The tip timer drops the tip and leaves only the state.
    page->SendMessage(plat::WM_TIMER, CScriptContainerDlg::kTipTimer);
    EXPECT_EQ(shown(), "运行中");
    // Words said just before the end stay readable after it.
    page->ShowTip("找不到编辑器 No editor");
    // A tip shown just before the end outlives it until the timer runs out.
    page->OnMacroStatus("counter", MacroActivity::kEnded);
    EXPECT_EQ(shown(), "找不到编辑器 No editor");
    page->SendMessage(plat::WM_TIMER, CScriptContainerDlg::kTipTimer);
    EXPECT_EQ(shown(), "");
    // Started again, so the long tip is shown after the state.
    page->OnMacroStatus("counter", MacroActivity::kStarted);

    const std::string longTip(2000, 'x');
    page->ShowTip(longTip);
    const std::string cut = shown();
    EXPECT_TRUE(cut.starts_with("运行中 · xxx")) << cut;
    EXPECT_TRUE(cut.ends_with("…")) << cut;
    // The cut keeps the label no wider than the 300 pixels the skin gives it.
    EXPECT_LE(plat::Window::FromHandle(page->FindControlWindow(CScriptContainerDlg::kStateLabel))->GetRectInParent().Width(),
              300);
}

}  // namespace
