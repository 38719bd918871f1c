#include "ui/CSetupOptionDlg.h"

#include <algorithm>

#include "app/MacroList.h"
#include "engine/MacroHelper.h"
#include "plat/sys/Autostart.h"
#include "plat/sys/Priority.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/Resources.h"
#include "plat/ui/Shell.h"
#include "plat/ui/Window.h"
#include "skin/SkinValues.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CControlUI.h"

namespace {

plat::Profile UserSettings() { return plat::Profile(plat::Program().settingsFile); }

// The step's name from our list of six, lowest to highest.
std::string PriorityName(int step)
{
    const auto names = skin::SplitList(plat::res::LoadString(CSetupOptionDlg::kPriorityNamesString));
    return step >= 0 && static_cast<std::size_t>(step) < names.size() ? std::string(names[static_cast<std::size_t>(step)])
                                                                      : std::to_string(step);
}

}  // namespace

CSetupOptionDlg::CSetupOptionDlg(plat::HWND parent, VornClient::CMacroHelper& helper)
    : CSkinnedDialog(kTemplatePopup, parent, kSkinId), helper_(helper)
{
}

int CSetupOptionDlg::OnSkinReady()
{
    SetNotifyCallback([this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>,
                             plat::LPARAM) { return message == plat::WM_COMMAND ? OnCommand(code, controlId) : 0; },
                      0);
    WatchDefaultsButton();
    Load();
    ApplyPriority();
    // The slider shows no text of its own: a screen reader names it by its heading.
    if (const auto heading = FindControl(kPriorityHeading); heading && FindControlWindow(kPrioritySlider))
        plat::Window::FromHandle(FindControlWindow(kPrioritySlider))->SetWindowText(heading->GetText());
    // The first control after the caption's close button takes the focus, so that Enter
    // never closes the window unasked; 0 tells the dialog that the focus is set.
    const plat::HWND close = FindControlWindow(kCloseButton);
    const plat::HWND first = plat::GetNextDlgTabItem(GetSafeHwnd(), close, false);
    if (!close || !first || first == close)
        return 1;
    plat::Window::FromHandle(first)->SetFocus();
    return 0;
}

void CSetupOptionDlg::SetDefaults()
{
    hotkeyMode_ = kDefaultHotkeyMode;
    priority_ = plat::kNormalPriorityStep;
    beep_ = 1;
    autostart_ = 0;
}

void CSetupOptionDlg::Load()
{
    SetDefaults();
    const plat::Profile settings = UserSettings();
    hotkeyMode_ = settings.GetInt(kSection, kHotkeyModeKey, kDefaultHotkeyMode);
    loadedHotkeyMode_ = hotkeyMode_;
    priority_ = settings.GetInt(kSection, kPriorityKey, plat::kNormalPriorityStep);
    beep_ = settings.GetInt(kSection, kBeepKey, 1);
    // The engine hears the stored switch alone: a request for the default that this one
    // replaces at once would only cost a round trip.
    helper_.SetBeep(beep_ != 0);
    const auto entry = plat::Autostart::ForName(kAutostartPrefix, CurrentPackageValues().fileName);
    autostart_ = entry && entry->IsOn() ? 1 : 0;
}

void CSetupOptionDlg::ApplyPriority()
{
    if (priority_ >= 0 && priority_ < plat::kPriorityStepCount) {
        const plat::Profile settings = UserSettings();
        switch (plat::SetProcessPriority(priority_)) {
        case plat::PriorityResult::kApplied:
            if (settings.GetInt(kSection, kRefusedPriorityKey, -1) != -1)
                settings.DeleteKey(kSection, kRefusedPriorityKey);
            break;
        case plat::PriorityResult::kNotPermitted:
            if (settings.GetInt(kSection, kRefusedPriorityKey, -1) != priority_) {
                TellPriorityRefused();
                settings.WriteInt(kSection, kRefusedPriorityKey, priority_);
            }
            break;
        case plat::PriorityResult::kFailed:
            break;
        }
    }
    ShowSettings();
}

// Either the system lets nobody without the right go that high, or the process already runs
// lower than the step (started so, or set lower earlier) and may not come back up by itself.
void CSetupOptionDlg::TellPriorityRefused()
{
    const bool needsRight = plat::NiceValueOfStep(priority_) < plat::LowestPermittedNice() &&
                            plat::NiceValueOfStep(priority_) < plat::NiceValueOfStep(plat::kNormalPriorityStep);
    Tell(plat::res::LoadStringWith(needsRight ? kPriorityNeedsRightString : kPriorityAtNextStartString, PriorityName(priority_)));
}

std::shared_ptr<CControlUI> CSetupOptionDlg::ModeRadio(int mode) const
{
    return FindControl(kFirstModeRadio + mode);
}

void CSetupOptionDlg::ShowSettings()
{
    if (const auto box = FindControl(kAutostartBox))
        box->SetChecked(autostart_ != 0);
    if (const auto box = FindControl(kBeepBox))
        box->SetChecked(beep_ != 0);
    if (const auto slider = FindControl(kPrioritySlider); slider && slider->GetControlWindow())
        slider->GetControlWindow()->SendMessage(plat::TBM_SETPOS, 1, priority_);
    // A mode outside 0 .. 4 selects no radio box. The chosen box is checked last, so that
    // it ends checked whatever unchecking does to its group.
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (const auto radio = ModeRadio(mode); radio && mode != hotkeyMode_)
            radio->SetChecked(false);
    }
    if (const auto radio = hotkeyMode_ >= 0 && hotkeyMode_ < kModeCount ? ModeRadio(hotkeyMode_) : nullptr)
        radio->SetChecked(true);
}

void CSetupOptionDlg::ReadSettings()
{
    if (const auto box = FindControl(kAutostartBox))
        autostart_ = box->IsChecked() ? 1 : 0;
    if (const auto box = FindControl(kBeepBox))
        beep_ = box->IsChecked() ? 1 : 0;
    if (const auto slider = FindControl(kPrioritySlider); slider && slider->GetControlWindow()) {
        // The slider's range ends one past its last label; the step is that of a label.
        const auto position = static_cast<int>(slider->GetControlWindow()->SendMessage(plat::TBM_GETPOS));
        priority_ = std::clamp(position, 0, plat::kPriorityStepCount - 1);
    }
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (const auto radio = ModeRadio(mode); radio && radio->IsChecked())
            hotkeyMode_ = mode;
    }
}

// The save and restore buttons carry the ids of OK and Cancel, whose commands end a dialog
// by default and which Enter and Esc send as if the button had been pressed. Enter saves,
// as the save button does. Esc closes: it never restores the defaults. A real press of the
// restore button goes back to the button, whose notification restores, and the dialog stays.
plat::LRESULT CSetupOptionDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    if (message == plat::WM_COMMAND && plat::HIWORD(wParam) == plat::BN_CLICKED) {
        const auto id = static_cast<int>(plat::LOWORD(wParam));
        const auto button = static_cast<plat::HWND>(lParam);
        if (id == kDefaultsButton && button && pressingDefaults_)
            return plat::SendMessage(button, plat::OCM_COMMAND, wParam, lParam);
        if (id == kDefaultsButton) {
            EndDialog(plat::IDCANCEL);
            return 0;
        }
        if (id == kSaveButton && button)
            return plat::SendMessage(button, plat::OCM_COMMAND, wParam, lParam);
        if (id == kSaveButton) {
            Save();
            return 0;
        }
    }
    return CSkinnedDialog::WindowProc(message, wParam, lParam);
}

// Tells a press of the restore button (the pointer or the space bar on it) from Esc, which
// sends the same command.
void CSetupOptionDlg::WatchDefaultsButton()
{
    const auto button = FindControl(kDefaultsButton);
    plat::Window* window = button ? button->GetControlWindow() : nullptr;
    if (!window)
        return;
    window->Subclass([this](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                            const std::function<plat::LRESULT(plat::UINT, plat::WPARAM, plat::LPARAM)>& next) {
        const bool press = message == plat::WM_LBUTTONUP || (message == plat::WM_KEYUP && wParam == plat::VK_SPACE);
        if (!press)
            return next(message, wParam, lParam);
        pressingDefaults_ = true;
        const plat::LRESULT result = next(message, wParam, lParam);
        pressingDefaults_ = false;
        return result;
    });
}

plat::LRESULT CSetupOptionDlg::OnCommand(int code, int controlId)
{
    if (code != 0)
        return 0;
    switch (controlId) {
    case kSaveButton:
        Save();
        break;
    case kDefaultsButton:
        RestoreDefaults();
        break;
    case kCloseButton:
        EndDialog(plat::IDCANCEL);
        break;
    default:
        break;
    }
    return 1;
}

// Settings that cannot be stored are not applied either: the dialog stays open with the
// user's choices, which Save may store once the file can be written.
void CSetupOptionDlg::Save()
{
    if (!StoreSettings())
        return;
    ApplyPriority();
    EndDialog(plat::IDOK);
}

// The dialog stays open. The restored priority takes effect at once, as a saved one does;
// defaults that cannot be stored leave the settings in force shown.
void CSetupOptionDlg::RestoreDefaults()
{
    SetDefaults();
    ShowSettings();
    if (StoreSettings()) {
        ApplyPriority();
        return;
    }
    Load();
    ShowSettings();
}

bool CSetupOptionDlg::StoreSettings()
{
    ReadSettings();
    const plat::Profile settings = UserSettings();
    if (!settings.WriteInts(kSection, {{kPriorityKey, priority_}, {kBeepKey, beep_}})) {
        Tell(plat::res::LoadStringWith(kSettingsNotSavedString, settings.Path()));
        return false;
    }
    // The engine hears the beep that is stored, whether the skin has a box for it or not.
    helper_.SetBeep(beep_ != 0);
    StoreAutostart();
    if (hotkeyMode_ != loadedHotkeyMode_)
        AskToRestart();
    return true;
}

void CSetupOptionDlg::StoreAutostart()
{
    const std::string& name = CurrentPackageValues().fileName;
    const auto entry = plat::Autostart::ForName(kAutostartPrefix, name);
    if (!entry) {
        // Without a usable name there is no entry to remove either.
        if (autostart_ != 0)
            Tell(plat::res::LoadStringWith(kAutostartNameString, name));
        return;
    }
    const plat::Status done = autostart_ != 0 ? entry->TurnOn(plat::Program().path) : entry->TurnOff();
    if (!done)
        Tell(plat::res::LoadStringWith(kAutostartFailedString, done.Error()));
}

// A new hotkey mode reaches the engine only when the program starts: OK stores it and ends
// the program's message loop; Cancel keeps the mode the program runs with.
void CSetupOptionDlg::AskToRestart()
{
    if (plat::MessageBox(MessageOwner(), plat::res::LoadString(kRestartQuestionString), GetCaptionText(),
                         plat::MB_OKCANCEL | plat::MB_ICONQUESTION) == plat::IDOK) {
        const plat::Profile settings = UserSettings();
        if (settings.WriteInt(kSection, kHotkeyModeKey, hotkeyMode_)) {
            plat::PostQuitMessage(0);
            return;
        }
        // Ending the program would not bring the new mode: it stays as it is.
        Tell(plat::res::LoadStringWith(kSettingsNotSavedString, settings.Path()));
    }
    hotkeyMode_ = loadedHotkeyMode_;
    ShowSettings();
}

void CSetupOptionDlg::Tell(const std::string& text)
{
    plat::MessageBox(MessageOwner(), text, GetCaptionText(), plat::MB_OK | plat::MB_ICONWARNING);
}

// Before its window exists (the start-up's apply) the dialog speaks for its parent.
plat::HWND CSetupOptionDlg::MessageOwner() const
{
    return GetSafeHwnd() ? GetSafeHwnd() : GetParentHwnd();
}
