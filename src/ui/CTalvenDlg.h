#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/ui/Shell.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"
#include "ui/MacroActivity.h"

class CMacroList;
class CScriptContainerDlg;
class CSetupOptionDlg;
class CVirtualTabCtrl;
namespace plat {
class Bitmap;
}

// The program's main window: the package is unpacked when it is made; when its skin is
// ready it starts the engine, makes one page per macro (and the instructions page when the
// skin lists it) as tabs, sizes itself to the largest macro settings window and shows a
// tray icon. It ends the program when it is closed or when the engine has ended.
class CTalvenDlg : public CSkinnedDialog<CIDialogBuilder> {
public:
    static constexpr int kSkinId = 102;

    // Private messages.
    static constexpr plat::UINT kTrayCallback = plat::WM_USER + 100;
    static constexpr plat::UINT kEngineEnded = plat::WM_USER + 102;
    static constexpr plat::UINT kStopAllHotkeyChanged = plat::WM_USER + 104;
    static constexpr plat::UINT kReserved = plat::WM_USER + 111;
    static constexpr plat::UINT kShowFirstScriptPage = plat::WM_USER + 113;
    static constexpr plat::UINT kTrayBalloon = plat::WM_USER + 114;
    static constexpr plat::UINT kTrayTip = plat::WM_USER + 115;
    // A macro's status notice for the pages: wParam a posted text of its id, lParam the status.
    static constexpr plat::UINT kMacroStatus = plat::WM_USER + 116;
    // Tells the user, once the window shows, what of a damaged package could not be read.
    static constexpr plat::UINT kShowLostParts = plat::WM_USER + 120;

    // Skin controls.
    static constexpr int kCaptionButtons = 3000;
    static constexpr int kMinimiseButton = 9000;
    static constexpr int kCloseButton = 9002;
    static constexpr int kTabStrip = 2001;
    static constexpr int kSettingsButton = 1002;
    static constexpr int kStatementButton = 1003;
    static constexpr int kWebControl = 1004;

    // Tray icons: the program's, while a macro runs, while none runs.
    static constexpr int kProgramIcon = 128;
    static constexpr int kRunningIcon = 151;
    static constexpr int kIdleIcon = 149;

    // Why the window closed, for the process's exit status.
    enum class Ending { kOpen, kClosed, kEngineNotStarted, kEngineEnded };

    // Unpacks the running program's package.
    CTalvenDlg();
    // Takes a package already unpacked (tests).
    explicit CTalvenDlg(std::unique_ptr<CMacroList> package);
    ~CTalvenDlg() override;

    const std::vector<std::shared_ptr<CScriptContainerDlg>>& GetScriptPages() const { return scriptPages_; }
    // As key | modifiers << 16.
    std::uint32_t GetStopAllHotkey() const { return stopAllHotkey_; }
    Ending GetEnding() const { return ending_; }

protected:
    bool OnInitDialog() override;
    int OnCreateChildDialogs() override;
    int OnSkinReady() override;
    plat::LRESULT HandleSetText(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    plat::LRESULT OnCommand(int code, int controlId);
    void InitialiseMainWindow();
    bool StartTheEngine();
    void WatchTheEngine();
    void LoadBackgroundPicture();
    void MakePages();
    void LayOut();
    std::shared_ptr<CVirtualTabCtrl> TabStrip() const;
    void AddTrayIcon(std::string_view tip);
    static void PostEngineEnded(plat::HWND window);
    void OnEngineEnded(plat::WPARAM text);
    void OnStopAllHotkeyChanged(std::uint32_t hotkey);
    void OnTrayBalloon(const char* text, bool balloon);
    void OnTrayTip(plat::WPARAM text, bool running);
    void OnMacroStatus(plat::WPARAM macroId, int status);
    void OnDestroy();
    void ShowLostParts();
    void PaintMinimised();

    const plat::Bitmap* icon_ = nullptr;
    std::uint32_t stopAllHotkey_ = 0;
    plat::Rect pageArea_;
    std::string configurationPath_;
    std::unique_ptr<CMacroList> package_;
    plat::NOTIFYICONDATA tray_{};
    std::shared_ptr<CSetupOptionDlg> settings_;
    std::vector<std::shared_ptr<CScriptContainerDlg>> scriptPages_;
    std::shared_ptr<MacroActivity> activity_ = std::make_shared<MacroActivity>();
    Ending ending_ = Ending::kOpen;
    bool startingEngine_ = false;
    bool engineEndedWhileStarting_ = false;
};
