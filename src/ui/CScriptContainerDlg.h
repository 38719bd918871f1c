#pragma once

#include <cstdint>
#include <string>

#include "skin/builder/CChildDialogBuilder.h"
#include "plat/ui/Window.h"
#include "skin/builder/CSkinnedDialog.h"
#include "ui/MacroPageState.h"
#include "ui/ScriptPageLayout.h"

namespace VornClient {
class CMacroHelper;
}

// One macro's page in the main window: the engine draws the macro's settings window into
// it, its buttons start, pause and stop the macro and save or restore its user variables,
// and their captions carry the macro's hotkeys as the user settings file has them.
class CScriptContainerDlg : public CSkinnedDialog<CChildDialogBuilder> {
public:
    static constexpr int kSkinId = 104;
    // Private messages: the stop-all hotkey changed, reload the hotkeys.
    static constexpr plat::UINT kReloadHotkeys = plat::WM_USER + 105;

    // Button ids of the page's skin.
    static constexpr int kStartButton = 1001;
    static constexpr int kPauseButton = 1002;
    static constexpr int kStopButton = 1003;
    static constexpr int kSaveButton = 1005;
    static constexpr int kRestoreButton = 1006;
    // The label of the bottom band that tells the macro's state and the engine's tips.
    static constexpr int kStateLabel = 1007;
    // How long a tip stays in the band while the macro's state does not change.
    static constexpr unsigned kTipShownMs = 6000;
    static constexpr std::uintptr_t kTipTimer = 1;

    CScriptContainerDlg(plat::HWND parent, VornClient::CMacroHelper& helper);

    void SetMacroId(std::string macroId) { macroId_ = std::move(macroId); }
    const std::string& GetMacroId() const { return macroId_; }
    // Hotkeys as key | modifiers << 16.
    std::uint32_t GetStartHotkey() const { return startHotkey_; }
    std::uint32_t GetPauseHotkey() const { return pauseHotkey_; }
    std::uint32_t GetStopHotkey() const { return stopHotkey_; }

    // Reads the macro's hotkeys from the user settings file (the package's as defaults),
    // shows them on the buttons and tells the engine when they differ from the package's.
    void ReloadHotkeys();

    // Takes the engine's status notice for macro `macroId` (MacroActivity's codes): the page
    // of that macro shows its state, the start button held down while it runs; every other
    // page leaves it alone.
    void OnMacroStatus(const std::string& macroId, int status);
    // Shows the engine's tip in the band until the state changes or kTipShownMs pass.
    void ShowTip(std::string tip);
    const MacroPageState& GetState() const { return state_; }

protected:
    bool OnInitDialog() override;
    int OnSkinReady() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::LRESULT OnCommand(int code, int controlId);
    void UpdateCaptions();
    void OnSize(int width, int height);
    void PaintBottomLine(plat::WPARAM dc);
    void ShowState();
    plat::Rect SettingsAreaFor(int width, int height) const;

    VornClient::CMacroHelper& helper_;
    // The part of the page above its bottom band, a window of its own that the engine draws
    // the macro's settings into; the band with the buttons stays ours.
    plat::Window settingsArea_;
    std::string macroId_;
    std::uint32_t startHotkey_ = 0;
    std::uint32_t pauseHotkey_ = 0;
    std::uint32_t stopHotkey_ = 0;
    MacroPageState state_;
    // The width the skin gives the state label; the label itself shrinks to its text.
    int stateWidth_ = 0;
    // The page size the button groups are placed for: the skin's own at first, then the last
    // size, so that every size change moves them by the difference only and never drifts.
    plat::Size laidOutFor_ = script_page::kSkinPlacedFor;
};
