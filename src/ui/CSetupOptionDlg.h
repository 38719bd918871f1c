#pragma once

#include <string>

#include "skin/builder/CIDialogBuilder.h"
#include "plat/sys/Priority.h"
#include "skin/builder/CSkinnedDialog.h"

namespace VornClient {
class CMacroHelper;
}

// The settings dialog: the hotkey mode (used from the program's next start), the priority
// of the program's own process and the engine's beep (both at once), and start at login.
// The main window makes one when its skin is ready, loads and applies the stored settings
// at once, and shows it modally from its settings button; each showing loads them again.
class CSetupOptionDlg : public CSkinnedDialog<CIDialogBuilder> {
public:
    static constexpr int kSkinId = 106;

    // Skin controls.
    static constexpr int kSaveButton = 1;
    static constexpr int kDefaultsButton = 2;
    static constexpr int kCloseButton = 9002;
    static constexpr int kAutostartBox = 200;
    static constexpr int kBeepBox = 201;
    static constexpr int kFirstModeRadio = 300;  // the radio box of mode m is 300 + m
    static constexpr int kPrioritySlider = 501;
    static constexpr int kPriorityHeading = 105;

    static constexpr int kModeCount = 5;
    static constexpr int kDefaultHotkeyMode = 4;

    // The user settings file's section and keys.
    static constexpr const char* kSection = "Setup";
    static constexpr const char* kHotkeyModeKey = "HotkeyMode";
    static constexpr const char* kPriorityKey = "ProcessPriority";
    static constexpr const char* kBeepKey = "Beep";
    // The priority step the user was last told could not take effect, so that a start-up
    // does not tell it again.
    static constexpr const char* kRefusedPriorityKey = "RefusedPriority";
    // Start at login is the autostart entry "Talven_<the package's file name>".
    static constexpr const char* kAutostartPrefix = "Talven_";

    // Texts.
    static constexpr unsigned kRestartQuestionString = 111;
    static constexpr unsigned kPriorityNeedsRightString = 120;
    static constexpr unsigned kPriorityAtNextStartString = 121;
    static constexpr unsigned kAutostartNameString = 122;
    static constexpr unsigned kAutostartFailedString = 123;
    static constexpr unsigned kSettingsNotSavedString = 124;
    static constexpr unsigned kPriorityNamesString = 125;

    CSetupOptionDlg(plat::HWND parent, VornClient::CMacroHelper& helper);

    // Reads the stored settings, defaults where there are none, whether the program starts
    // at login, and tells the engine the beep switch.
    void Load();
    // Gives the process the stored priority (a step outside 0 .. 5 changes nothing), then
    // shows the settings in the controls. A priority the system refuses stays stored, and
    // the user is told once.
    void ApplyPriority();
    // The settings into the controls, and back; a missing control is skipped.
    void ShowSettings();
    void ReadSettings();

    int GetHotkeyMode() const { return hotkeyMode_; }
    int GetLoadedHotkeyMode() const { return loadedHotkeyMode_; }
    int GetPriority() const { return priority_; }
    bool GetBeep() const { return beep_ != 0; }
    bool GetAutostart() const { return autostart_ != 0; }

protected:
    int OnSkinReady() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::LRESULT OnCommand(int code, int controlId);
    void Save();
    void RestoreDefaults();
    void SetDefaults();
    void WatchDefaultsButton();
    // Reads the controls, writes the settings and asks about a changed hotkey mode.
    bool StoreSettings();
    void StoreAutostart();
    void AskToRestart();
    void TellPriorityRefused();
    void Tell(const std::string& text);
    plat::HWND MessageOwner() const;
    std::shared_ptr<CControlUI> ModeRadio(int mode) const;

    VornClient::CMacroHelper& helper_;
    int hotkeyMode_ = kDefaultHotkeyMode;
    int priority_ = plat::kNormalPriorityStep;
    int beep_ = 0;
    int autostart_ = 0;
    int loadedHotkeyMode_ = 0;
    bool pressingDefaults_ = false;
};
