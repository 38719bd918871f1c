#pragma once

#include <cstdint>
#include <string>

#include "skin/builder/CChildDialogBuilder.h"
#include "plat/ui/Window.h"
#include "skin/builder/CSkinnedDialog.h"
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

    CScriptContainerDlg(plat::HWND parent, VornClient::CMacroHelper& helper);

    void SetMacroId(std::string macroId) { macroId_ = std::move(macroId); }
    // Hotkeys as key | modifiers << 16.
    std::uint32_t GetStartHotkey() const { return startHotkey_; }
    std::uint32_t GetPauseHotkey() const { return pauseHotkey_; }
    std::uint32_t GetStopHotkey() const { return stopHotkey_; }

    // Reads the macro's hotkeys from the user settings file (the package's as defaults),
    // shows them on the buttons and tells the engine when they differ from the package's.
    void ReloadHotkeys();

protected:
    bool OnInitDialog() override;
    int OnSkinReady() override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::LRESULT OnCommand(int code, int controlId);
    void UpdateCaptions();
    void OnSize(int width, int height);
    void PaintBottomLine(plat::WPARAM dc);
    plat::Rect SettingsAreaFor(int width, int height) const;

    VornClient::CMacroHelper& helper_;
    // The part of the page above its bottom band, a window of its own that the engine draws
    // the macro's settings into; the band with the buttons stays ours.
    plat::Window settingsArea_;
    std::string macroId_;
    std::uint32_t startHotkey_ = 0;
    std::uint32_t pauseHotkey_ = 0;
    std::uint32_t stopHotkey_ = 0;
    // The page size the button groups are placed for: the skin's own at first, then the last
    // size, so that every size change moves them by the difference only and never drifts.
    plat::Size laidOutFor_ = script_page::kSkinPlacedFor;
};
