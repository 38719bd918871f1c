/*
 * Runs one macro's page: a child window fills the page above its bottom band for the engine to
 * draw the macro's settings into, and the band's skinned buttons drive the macro through the
 * helper. Once the skin is ready, the hotkeys are read from the user settings file, falling back
 * to the package's values, written onto the button captions and sent to the engine. Status notices
 * and tips pass through state_, which decides the start button's latch and the state label's text,
 * and a timer removes a tip after kTipShownMs. Size changes resize the settings window and shift
 * the button groups by the difference from the size they were last placed for.
 */
#include "ui/CScriptContainerDlg.h"

#include "app/HotkeyText.h"
#include "engine/MacroHelper.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/Resources.h"
#include "plat/ui/DC.h"
#include "plat/ui/Shell.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/CUIButton.h"
#include "skin/controls/CUILabel.h"

namespace {

// Resource ids of the restore question and the unsaved-values warning, and the colour of the line
// above the bottom band.
constexpr unsigned kRestoreQuestionString = 109;
constexpr unsigned kValuesNotSavedString = 126;
constexpr plat::COLORREF kBottomLine = plat::RGB(220, 220, 220);

// The captions of the three hotkey buttons.
struct HotkeyButton {
    int controlId;
    unsigned captionId;
    // The member holding this button's hotkey, so one loop can read all three fields through
    // this->*.
    std::uint32_t CScriptContainerDlg::*hotkey;
};

// A missing setting falls back to the package's key or modifiers; whatever GetInt returns is cut
// to 16 bits before the two are combined.
std::uint32_t ReadHotkey(const plat::Profile& settings, const std::string& section, const char* keyName,
                         const char* modifiersName, std::uint16_t key, std::uint16_t modifiers)
{
    const auto readKey = static_cast<std::uint16_t>(settings.GetInt(section, keyName, key));
    const auto readModifiers = static_cast<std::uint16_t>(settings.GetInt(section, modifiersName, modifiers));
    return VornClient::MacroRecord::Combine(readKey, readModifiers);
}

}  // namespace

CScriptContainerDlg::CScriptContainerDlg(plat::HWND parent, VornClient::CMacroHelper& helper)
    : CSkinnedDialog(kTemplateChildPage, parent, kSkinId, kTemplateChildPage, parent), helper_(helper)
{
}

bool CScriptContainerDlg::OnInitDialog()
{
    // The callback hands only WM_COMMAND notices to OnCommand; every other notice returns 0.
    plat::Dialog::OnInitDialog();
    SetNotifyCallback([this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>,
                             plat::LPARAM) { return message == plat::WM_COMMAND ? OnCommand(code, controlId) : 0; },
                      0);
    // The engine draws the macro's settings into the area's window: its native id means
    // something to the engine's process, our own handle would not.
    const plat::Rect client = GetClientRect();
    settingsArea_.Create({"", plat::WS_CHILD | plat::WS_VISIBLE, 0, SettingsAreaFor(client.Width(), client.Height()),
                          GetSafeHwnd(), 0});
    // macroId_ must be set before the window is created, because the engine is asked here for that
    // macro's window; the result is ignored.
    [[maybe_unused]] const bool shown = helper_.ShowSetupWindow(macroId_, settingsArea_.NativeWindowId(), 0, 0, 0, 0);
    return true;
}

int CScriptContainerDlg::OnSkinReady()
{
    ReloadHotkeys();
    // The width is taken before ShowState shrinks the label to its text, so later texts keep the
    // skin's full width.
    if (const auto label = FindControl(kStateLabel))
        stateWidth_ = label->GetSizeRect().Width();
    ShowState();
    // The buttons take their places for the page as it is now; later sizes move them on.
    const plat::Rect client = GetClientRect();
    OnSize(client.Width(), client.Height());
    return 1;
}

plat::Rect CScriptContainerDlg::SettingsAreaFor(int width, int height) const
{
    // For a 400-pixel-high page with a 60-pixel band the area is 340 high; a page lower than its
    // band gives 0, never a negative height.
    return {0, 0, width, std::max(0, height - GetBottomHeight())};
}

void CScriptContainerDlg::ReloadHotkeys()
{
    VornClient::MacroRecord record;
    // An unknown macro keeps the current hotkeys and captions, and the engine is told nothing.
    if (!helper_.FindMacro(macroId_, record))
        return;
    const plat::Profile settings(plat::Program().settingsFile);
    startHotkey_ = ReadHotkey(settings, macroId_, "BeginHotkey", "BeginHotkeyMod", record.begin_hotkey,
                              record.begin_hotkey_mod);
    pauseHotkey_ = ReadHotkey(settings, macroId_, "PauseHotkey", "PauseHotkeyMod", record.pause_hotkey,
                              record.pause_hotkey_mod);
    stopHotkey_ = ReadHotkey(settings, macroId_, "StopHotkey", "StopHotkeyMod", record.stop_hotkey,
                             record.stop_hotkey_mod);
    UpdateCaptions();
    // The hotkeys are sent whether or not they changed; the result is ignored.
    [[maybe_unused]] const bool sent = helper_.SetMacroHotkeys(startHotkey_, pauseHotkey_, stopHotkey_, macroId_);
}

void CScriptContainerDlg::UpdateCaptions()
{
    static constexpr HotkeyButton kButtons[] = {
        {kStartButton, kStartCaption, &CScriptContainerDlg::startHotkey_},
        {kPauseButton, kPauseCaption, &CScriptContainerDlg::pauseHotkey_},
        {kStopButton, kStopCaption, &CScriptContainerDlg::stopHotkey_},
    };
    for (const HotkeyButton& button : kButtons) {
        const auto control = FindControl(button.controlId);
        if (!control)
            continue;
        const std::uint32_t hotkey = this->*button.hotkey;
        // The low 16 bits are the key and the high 16 bits the modifiers: 0x00020041 gives key
        // 0x41 and modifiers 2.
        const std::string text = HotkeyText(static_cast<std::uint16_t>(hotkey & 0xFFFF),
                                            static_cast<std::uint16_t>(hotkey >> 16), kMouseHotkeyMenu);
        const std::string caption = HotkeyCaption(button.captionId, text);
        control->SetText(caption);
        control->SetToolTipText(caption);
    }
}

void CScriptContainerDlg::OnMacroStatus(const std::string& macroId, int status)
{
    // Notices for other macros, and statuses that state_ does not take, change nothing.
    if (macroId != macroId_ || !state_.OnStatus(status))
        return;
    // With no tip left to clear, the pending timer is stopped.
    if (!state_.HasTip())
        KillTimer(kTipTimer);
    ShowState();
}

void CScriptContainerDlg::ShowTip(std::string tip)
{
    state_.SetTip(std::move(tip));
    // Setting the same timer id again restarts it, so each new tip stays the full time.
    SetTimer(kTipTimer, kTipShownMs);
    ShowState();
}

void CScriptContainerDlg::ShowState()
{
    if (const auto start = std::dynamic_pointer_cast<CUIButton>(FindControl(kStartButton)))
        start->SetLatched(state_.Runs());
    // A skin without the label still shows the state on the start button.
    if (const auto label = std::dynamic_pointer_cast<CUILabel>(FindControl(kStateLabel)))
        label->SetTextOnOneLine(state_.Text(), stateWidth_);
}

plat::LRESULT CScriptContainerDlg::OnCommand(int code, int controlId)
{
    // Only notices with code 0 act.
    if (code != 0)
        return 0;
    switch (controlId) {
    case kStartButton:
        // Start and stop reach the engine only once it is started; pause is passed on in any case.
        if (helper_.IsStarted())
            helper_.RunMacro(macroId_);
        break;
    case kPauseButton:
        helper_.FlipMacroState(macroId_);
        break;
    case kStopButton:
        if (helper_.IsStarted())
            helper_.StopMacro(macroId_, 0);
        break;
    case kSaveButton:
        // Values the engine could not store hold only until the program ends.
        if (!helper_.SaveOrRestroeVornUIAttr(macroId_, true))
            plat::MessageBox(GetSafeHwnd(), plat::res::LoadString(kValuesNotSavedString), "",
                             plat::MB_OK | plat::MB_ICONWARNING);
        break;
    case kRestoreButton:
        // Restoring happens only after the user answers Yes, and its result is not checked.
        if (plat::MessageBox(GetSafeHwnd(), plat::res::LoadString(kRestoreQuestionString), "",
                             plat::MB_YESNO | plat::MB_ICONQUESTION) == plat::IDYES)
            helper_.SaveOrRestroeVornUIAttr(macroId_, false);
        break;
    default:
        break;
    }
    return 0;
}

plat::LRESULT CScriptContainerDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case kReloadHotkeys:
        ReloadHotkeys();
        return 0;
    case plat::WM_TIMER:
        // Timers other than the tip's belong to the base class.
        if (wParam != kTipTimer)
            return CSkinnedDialog::WindowProc(message, wParam, lParam);
        KillTimer(kTipTimer);
        state_.ClearTip();
        ShowState();
        return 0;
    case plat::WM_SIZE: {
        const plat::LRESULT result = CSkinnedDialog::WindowProc(message, wParam, lParam);
        // Minimized sizes are skipped, so the groups are not moved away and back again.
        if (wParam != plat::SIZE_MINIMIZED)
            OnSize(static_cast<int>(plat::LOWORD(lParam)), static_cast<int>(plat::HIWORD(lParam)));
        return result;
    }
    case plat::WM_ERASEBKGND: {
        const plat::LRESULT result = CSkinnedDialog::WindowProc(message, wParam, lParam);
        // The line is painted after the base class erases the background, so the erase cannot
        // cover it.
        PaintBottomLine(wParam);
        return result;
    }
    default:
        return CSkinnedDialog::WindowProc(message, wParam, lParam);
    }
}

void CScriptContainerDlg::OnSize(int width, int height)
{
    // The area may not exist yet when the skin's first size arrives, so its handle is checked.
    if (settingsArea_.GetSafeHwnd())
        settingsArea_.MoveWindow(SettingsAreaFor(width, height), true);
    // Before the controls exist there is nothing to place; the first real size places them.
    if (!FindControl(script_page::kLeftGroup) && !FindControl(script_page::kRightGroup))
        return;
    // Placement moves the groups from the old size to the new one, so laidOutFor_ is updated only
    // after it.
    script_page::PlaceButtonGroups(*this, laidOutFor_, {width, height});
    laidOutFor_ = {width, height};
}

void CScriptContainerDlg::PaintBottomLine(plat::WPARAM wParam)
{
    plat::DC* dc = plat::DC::FromWParam(wParam);
    // A message without a usable device context draws nothing.
    if (!dc)
        return;
    const plat::Rect client = GetClientRect();
    const int border = GetBorderSize();
    // With a 300-pixel-high client and a 60-pixel band the line is row 241, one pixel high, inset
    // by the border on both sides.
    const int top = client.Height() - GetBottomHeight() + 1;
    dc->FillSolidRect({border, top, client.Width() - border, top + 1}, kBottomLine);
}
