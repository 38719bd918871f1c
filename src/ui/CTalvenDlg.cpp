#include "ui/CTalvenDlg.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/MacroList.h"
#include "engine/EngineStart.h"
#include "engine/MacroHelper.h"
#include "engine/RunnerLauncher.h"
#include "plat/sys/FileAttributes.h"
#include "plat/sys/Folders.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/QuitRequest.h"
#include "plat/sys/Text.h"
#include "plat/sys/Resources.h"
#include "plat/ui/DC.h"
#include "plat/ui/Icon.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/CHtmlFrameWnd.h"
#include "skin/controls/CUIHtmlFrame.h"
#include "skin/controls/CVirtualTabCtrl.h"
#include "skin/resources/CImageManager.h"
#include "ui/CErrorMessageDlg.h"
#include "ui/CEulaDlg.h"
#include "ui/CInstructionsDlg.h"
#include "ui/CScriptContainerDlg.h"
#include "ui/CSetupOptionDlg.h"
#include "ui/CTalvenDlgChildCallback.h"
#include "ui/MainWindowLayout.h"
#include "ui/PostedText.h"

namespace {

constexpr unsigned kEngineEndedString = 114;
constexpr unsigned kPackageDamagedString = 116;
constexpr unsigned kPartsNotWrittenString = 117;
constexpr unsigned kSettingsNotSavedString = 124;
// The number written with the engine-ended notice: the transport's code for a peer whose
// process has ended.
constexpr int kEngineEndedCode = 21;
constexpr std::size_t kTrayTitleBytes = 64;
constexpr std::size_t kTitleBufferSize = 16384;
constexpr const char* kBackgroundPicture = "BackGround.png";
constexpr const char* kLogoPicture = "Talven_logo.png";

VornClient::CMacroHelper& Helper() { return VornClient::CMacroHelper::GetInstance(); }

// Puts `text` into a text field of the tray record, cut between characters to leave room
// for the terminator.
template <std::size_t N>
void SetField(char (&field)[N], std::string_view text)
{
    const std::string_view cut = plat::Utf8Prefix(text, N - 1);
    std::fill(std::begin(field), std::end(field), '\0');
    std::copy(cut.begin(), cut.end(), field);
}

}  // namespace

namespace {

// The running program's package; an error reading it is shown in the error dialog.
std::unique_ptr<CMacroList> UnpackOwnPackage()
{
    UnpackEnvironment environment = UnpackEnvironment::ForRunningProgram();
    environment.showError = [](unsigned stringId) { CErrorMessageDlg::ShowError(0, stringId); };
    return std::make_unique<CMacroList>(std::move(environment));
}

}  // namespace

CTalvenDlg::CTalvenDlg() : CTalvenDlg(UnpackOwnPackage()) {}

CTalvenDlg::CTalvenDlg(std::unique_ptr<CMacroList> package)
    : CSkinnedDialog(kTemplateMainWindow, 0, kSkinId), icon_(plat::LoadIcon(kProgramIcon)),
      package_(std::move(package))
{
}

CTalvenDlg::~CTalvenDlg() = default;

bool CTalvenDlg::OnInitDialog()
{
    plat::Dialog::OnInitDialog();
    SendMessage(plat::WM_SETICON, plat::ICON_BIG, reinterpret_cast<plat::LPARAM>(icon_));
    SendMessage(plat::WM_SETICON, plat::ICON_SMALL, reinterpret_cast<plat::LPARAM>(icon_));
    ModifyStyle(plat::WS_SYSMENU, plat::WS_MINIMIZEBOX);
    return true;
}

int CTalvenDlg::OnCreateChildDialogs()
{
    CTalvenDlgChildCallback callback;
    return CreateChildDialogs(callback);
}

plat::LRESULT CTalvenDlg::HandleSetText(plat::WPARAM, plat::LPARAM lParam, bool&)
{
    // The skin draws the title as its caption text; the window text changes too.
    if (lParam)
        SetCaptionText(reinterpret_cast<const char*>(lParam));
    return 0;
}

int CTalvenDlg::OnSkinReady()
{
    InitialiseMainWindow();
    if (!GetSafeHwnd())
        return 1;  // the engine could not be started: the window is gone
    // The stored priority and beep are in force from the start.
    settings_ = std::make_shared<CSetupOptionDlg>(GetSafeHwnd(), Helper());
    settings_->Load();
    settings_->ApplyPriority();
    SetNotifyCallback([this](plat::UINT message, int code, int controlId, std::shared_ptr<CControlUI>,
                             plat::LPARAM) { return message == plat::WM_COMMAND ? OnCommand(code, controlId) : 0; },
                      0);
    if (const auto web = std::dynamic_pointer_cast<CUIHtmlFrame>(FindControl(kWebControl));
        web && web->GetControlHwnd()) {
        // The page's reference is only released; the control stays out of sight.
        web->SetReadyCallback([](std::shared_ptr<CIDialogBuilder>, CWebBrowser2Ex&, const std::string&) { return 0; });
        web->SetVisible(false);
    }
    if (package_->Values().hideSettingPage == 1) {
        if (plat::Window* settings = plat::Window::FromHandle(FindControlWindow(kSettingsButton)))
            settings->ShowWindow(plat::SW_HIDE);
    }
    if (!package_->LostParts().empty())
        PostMessage(kShowLostParts);
    SetForegroundWindow();
    return 1;
}

void CTalvenDlg::InitialiseMainWindow()
{
    configurationPath_ = package_->ConfigurationPath();
    const plat::Profile configuration(configurationPath_);
    std::string title =
        configuration.GetString("General", "MainWndTitle", plat::Program().baseName, kTitleBufferSize);
    if (title.empty())
        title = plat::Program().baseName;
    SetWindowText(title);
    AddTrayIcon(plat::Utf8Prefix(title, kTrayTitleBytes));

    if (!StartTheEngine())
        return;
    const VornClient::SetupWindowRect area = Helper().GetSetupWindowSize();
    pageArea_ = {0, 0, area.right, area.bottom};
    LoadBackgroundPicture();
    MakePages();
    LayOut();
    CenterWindow();
}

bool CTalvenDlg::StartTheEngine()
{
    VornClient::EngineStartUi ui;
    ui.reportStartFailure = [this](const std::string& text) {
        // What unpacking lost (the engine itself, when the disk is full) is why, often.
        ShowLostParts();
        plat::MessageBox(GetSafeHwnd(), text, GetWindowText(), plat::MB_OK | plat::MB_ICONERROR);
        // Ended by a quit signal, the program ends as through its close button.
        ending_ = plat::QuitRequested() ? Ending::kClosed : Ending::kEngineNotStarted;
        SendMessage(plat::WM_CLOSE);
    };
    if (plat::QuitRequested()) {
        SendMessage(plat::WM_CLOSE);
        return false;
    }
    WatchTheEngine();
    std::uint32_t stopAll = 0;
    startingEngine_ = true;
    const bool started = VornClient::StartEngine(*package_, stopAll, ui);
    startingEngine_ = false;
    if (!started)
        return false;
    stopAllHotkey_ = stopAll;
    if (engineEndedWhileStarting_)
        PostEngineEnded(GetSafeHwnd());
    return GetSafeHwnd() != 0;
}

void CTalvenDlg::PostEngineEnded(plat::HWND window)
{
    plat::PostMessage(window, kEngineEnded, posted_text::Keep("engine ended"), 0);
}

// The engine's end and its notices arrive on the transport's threads: they reach the
// window as posted messages, carrying tokens, never pointers.
void CTalvenDlg::WatchTheEngine()
{
    const plat::HWND window = GetSafeHwnd();
    Helper().SetEngineEndedCallback([window] { PostEngineEnded(window); });
    // The callbacks may outlive this object: they hold the window's handle (a message to a
    // window that is gone is dropped) and their own share of the activity record.
    const auto activity = activity_;
    Helper().SetEngineNoticeCallbacks(
        [activity, window](const std::string& macroId, int status) {
            const bool running = activity->OnStatus(macroId, status);
            plat::PostMessage(window, kTrayTip, 0, running ? 1 : 0);
            plat::PostMessage(window, kMacroStatus, posted_text::Keep(macroId), status);
        },
        [activity, window](const std::string& tip) {
            plat::PostMessage(window, kTrayTip, posted_text::Keep(tip), activity->AnyRunning() ? 1 : 0);
        });
}

void CTalvenDlg::LoadBackgroundPicture()
{
    const std::string perProcess = plat::PerProcessTempFile("background.bmp");
    plat::DeleteFile(perProcess);
    std::error_code ignored;
    std::filesystem::rename(plat::TempFolder() + "background.bmp", perProcess, ignored);
    if (!plat::FileExists(perProcess))
        return;
    int width = 0;
    int height = 0;
    CImageManager& images = CImageManager::Instance();
    if (!images.LoadImageFromFile(perProcess, kBackgroundPicture, 4, width, height) &&
        !images.LoadImageFromFile(perProcess, kBackgroundPicture, 3, width, height))
        return;
    PictureRecord record;
    record.kind = PictureRecord::kBelowCaption;
    record.name = kBackgroundPicture;
    record.rect = {0, 0, width, height};
    // Pictures are drawn in list order: the background goes first, so that the logo, made a
    // below-caption picture next, is drawn over it rather than hidden under it.
    Pictures().insert(Pictures().begin(), record);
    for (PictureRecord& picture : Pictures()) {
        if (plat::EqualsIgnoringAsciiCase(picture.name, kLogoPicture)) {
            picture.kind = PictureRecord::kBelowCaption;
            break;
        }
    }
}

std::shared_ptr<CVirtualTabCtrl> CTalvenDlg::TabStrip() const
{
    return std::dynamic_pointer_cast<CVirtualTabCtrl>(FindControl(kTabStrip));
}

void CTalvenDlg::MakePages()
{
    const auto strip = TabStrip();
    if (!strip || !strip->GetSafeHwnd())
        return;
    strip->ShowWindow(plat::SW_HIDE);

    if (const auto instructions = std::dynamic_pointer_cast<CInstructionsDlg>(FindChildDialog(CInstructionsDlg::kSkinId))) {
        strip->AddTab(instructions->GetTitle(), instructions->GetSafeHwnd(), "");
        std::string text;
        if (CMacroList::ReadCommentText(configurationPath_, text))
            instructions->SetText(text);
    }

    const plat::Profile configuration(configurationPath_);
    const int showFirstMacro = configuration.GetInt("General", "ShowFirstMacro", 0);
    bool visited = false;
    for (const VornClient::MacroRecord& record : Helper().Macros()) {
        if (package_->Values().hideScriptPage != 0 || (showFirstMacro != 0 && visited))
            break;
        visited = true;
        auto page = std::make_shared<CScriptContainerDlg>(GetSafeHwnd(), Helper());
        page->SetMacroId(record.macro_id);
        if (!page->CreateModeless(GetSafeHwnd()))
            continue;
        AddChildDialog(page);
        scriptPages_.push_back(page);
        strip->AddTab(record.macro_name, page->GetSafeHwnd(), "");
    }
}

void CTalvenDlg::LayOut()
{
    const auto strip = TabStrip();
    const bool showStrip = strip && strip->GetSafeHwnd() && strip->GetTabCount() > 1;
    const plat::Rect stripPlace = strip ? strip->GetPlacedRect() : plat::Rect{};
    // Pages are as high as the settings windows plus their bottom band of buttons.
    int band = 0;
    for (const auto& page : GetChildDialogs())
        band = std::max(band, page->GetBottomHeight());
    const MainWindowLayout layout = ComputeMainWindowLayout({pageArea_.Width(), pageArea_.Height()}, band,
                                                            GetClientRect().Width(), showStrip ? stripPlace.Height() : 0);
    const int pageWidth = layout.page.cx;
    const int pageHeight = layout.page.cy;

    SetWindowPos(0, 0, 0, layout.window.cx, layout.window.cy, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
    if (const auto buttons = FindControl(kCaptionButtons))
        buttons->MoveBy(layout.captionButtonsShift, 0);
    if (strip && strip->GetSafeHwnd()) {
        strip->MoveWindow(plat::Rect::FromSize(stripPlace.left, stripPlace.top, pageWidth, layout.tabHeight), true);
        strip->ShowWindow(showStrip ? plat::SW_SHOW : plat::SW_HIDE);
    }
    for (const auto& page : GetChildDialogs()) {
        page->SetSize(pageWidth, pageHeight);
        auto* window = dynamic_cast<plat::Window*>(page.get());
        if (!window)
            continue;
        window->ShowWindow(plat::SW_HIDE);
        const plat::Point offset = page->GetChildOffset();
        window->MoveWindow(plat::Rect::FromSize(offset.x, offset.y + layout.tabHeight, pageWidth, pageHeight), false);
    }
    if (strip)
        strip->SelectTab(0);
}

void CTalvenDlg::AddTrayIcon(std::string_view tip)
{
    tray_ = {};
    tray_.cbSize = sizeof tray_;
    tray_.hWnd = GetSafeHwnd();
    tray_.uID = 1;
    tray_.uFlags = plat::NIF_MESSAGE | plat::NIF_ICON | plat::NIF_TIP;
    tray_.uCallbackMessage = kTrayCallback;
    tray_.hIcon = plat::LoadIcon(kProgramIcon);
    SetField(tray_.szTip, tip);
    plat::TrayIcon::Notify(plat::NIM_ADD, tray_);
}

plat::LRESULT CTalvenDlg::OnCommand(int code, int controlId)
{
    if (code != 0)
        return 0;
    switch (controlId) {
    case kSettingsButton:
        if (settings_)
            settings_->DoModal();
        break;
    case kStatementButton: {
        auto statement = std::make_shared<CEulaDlg>(GetSafeHwnd());
        statement->DoModal();
        break;
    }
    case kMinimiseButton:
        // Into the tray only where there is one to bring the window back from.
        ShowWindow(plat::SW_SHOWMINIMIZED);
        if (plat::TrayIcon::Available())
            ShowWindow(plat::SW_HIDE);
        break;
    case kCloseButton:
        PostMessage(plat::WM_CLOSE);
        break;
    default:
        break;
    }
    return 1;
}

plat::LRESULT CTalvenDlg::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_PAINT:
        if (IsIconic()) {
            PaintMinimised();
            return 0;
        }
        break;
    case plat::WM_CLOSE:
        if (ending_ == Ending::kOpen)
            ending_ = Ending::kClosed;
        ShowWindow(plat::SW_HIDE);
        DestroyWindow();
        return 0;
    case plat::WM_DESTROY:
        OnDestroy();
        break;
    case plat::WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == plat::SC_MINIMIZE) {
            ShowWindow(plat::SW_SHOWMINIMIZED);
            return 0;
        }
        if ((wParam & 0xFFF0) == plat::SC_RESTORE) {
            ShowWindow(plat::SW_RESTORE);
            return 0;
        }
        break;
    case plat::WM_COMMAND:
        // Enter and Esc must not end the program: only the close button and the tray do.
        if (lParam == 0 && (plat::LOWORD(wParam) == plat::IDOK || plat::LOWORD(wParam) == plat::IDCANCEL))
            return 0;
        break;
    case kTrayCallback:
        if (static_cast<plat::UINT>(lParam) == plat::WM_LBUTTONDOWN) {
            ShowWindow(plat::SW_SHOWNORMAL);
            SetForegroundWindow();
        }
        return 0;
    case plat::WM_TRAYHOSTCHANGED:
        // A window hidden in a tray that went would be lost: it comes back minimised.
        if (wParam == 0 && !IsWindowVisible())
            ShowWindow(plat::SW_SHOWMINIMIZED);
        return 0;
    case kEngineEnded:
        OnEngineEnded(wParam);
        return 0;
    case kStopAllHotkeyChanged:
        OnStopAllHotkeyChanged(static_cast<std::uint32_t>(wParam));
        return 0;
    case kReserved:
        return 0;
    case kShowFirstScriptPage:
        if (const auto strip = TabStrip())
            strip->SelectTab(1);
        return 0;
    case kTrayBalloon:
        OnTrayBalloon(reinterpret_cast<const char*>(wParam), lParam != 0);
        return 0;
    case kTrayTip:
        OnTrayTip(wParam, lParam != 0);
        return 0;
    case kMacroStatus:
        OnMacroStatus(wParam, static_cast<int>(lParam));
        return 0;
    case kShowLostParts:
        ShowLostParts();
        return 0;
    default:
        break;
    }
    return CSkinnedDialog::WindowProc(message, wParam, lParam);
}

void CTalvenDlg::OnEngineEnded(plat::WPARAM text)
{
    // Noticed while the engine is being started (a message box's loop passes it on), the
    // end is the start's to report: a start that fails says so and ends the program; one
    // that went through closes the window once it is made.
    const bool leaveNote = text != 0;
    if (text)
        posted_text::Take(text);
    if (startingEngine_) {
        engineEndedWhileStarting_ = true;
        return;
    }
    Helper().NotifyHostExit();
    // A killed engine leaves its queue and address block behind; they go with it.
    VornClient::CRunnerLauncher::Instance().RemoveEndedEngine();
    if (leaveNote) {
        const std::string log = plat::Program().folder + "talvenlog.txt";
        plat::SetFileAttributes(log, plat::kAttributeNormal);
        plat::DeleteFile(log);
        if (std::ofstream out(log); out) {
            char entry[1024];
            std::snprintf(entry, sizeof entry, plat::res::LoadString(kEngineEndedString).c_str(), kEngineEndedCode);
            out << entry << '\n';
        }
    }
    if (ending_ == Ending::kOpen)
        ending_ = Ending::kEngineEnded;
    PostMessage(plat::WM_CLOSE);
}

void CTalvenDlg::OnStopAllHotkeyChanged(std::uint32_t hotkey)
{
    // Stored in one write, or not taken into use at all: the pages read their hotkeys from
    // the file, and the next start would bring the old one back.
    const plat::Profile settings(plat::Program().settingsFile);
    if (!settings.WriteInts("Hotkey", {{"EndHotkey", static_cast<int>(hotkey & 0xFFFF)},
                                       {"EndHotkeyMod", static_cast<int>(hotkey >> 16)}})) {
        plat::MessageBox(GetSafeHwnd(), plat::res::LoadStringWith(kSettingsNotSavedString, settings.Path()),
                         GetWindowText(), plat::MB_OK | plat::MB_ICONWARNING);
        return;
    }
    stopAllHotkey_ = hotkey;
    [[maybe_unused]] const bool enabled = Helper().EnableHotkey(Helper().HotkeyMode(), stopAllHotkey_);
    for (const auto& page : scriptPages_)
        page->PostMessage(CScriptContainerDlg::kReloadHotkeys);
}

void CTalvenDlg::OnTrayBalloon(const char* text, bool balloon)
{
    const std::string shown = text ? text : "";
    if (!balloon) {
        AddTrayIcon(plat::Utf8Prefix(shown, kTrayTitleBytes));
        return;
    }
    const plat::NOTIFYICONDATA kept = tray_;
    if (!plat::TrayIcon::Notify(plat::NIM_DELETE, tray_))
        return;
    tray_.cbSize = 488;
    tray_.hWnd = GetSafeHwnd();
    tray_.uID = kProgramIcon;
    tray_.uCallbackMessage = kTrayCallback;
    tray_.dwInfoFlags = plat::NIIF_INFO;
    tray_.uFlags = plat::NIF_MESSAGE | plat::NIF_ICON | plat::NIF_TIP | plat::NIF_INFO;
    SetField(tray_.szInfo, shown);
    plat::TrayIcon::Notify(plat::NIM_ADD, tray_);
    // The icon keeps its new id, so that later changes and the removal find it.
    tray_.cbSize = kept.cbSize;
    tray_.uFlags = kept.uFlags;
    std::copy(std::begin(kept.szInfo), std::end(kept.szInfo), tray_.szInfo);
}

void CTalvenDlg::OnTrayTip(plat::WPARAM text, bool running)
{
    const std::string tip = posted_text::Take(text);
    // A tip names no macro: it is the program's, shown on every page.
    if (text) {
        for (const auto& page : scriptPages_)
            page->ShowTip(tip);
    }
    tray_.uFlags |= plat::NIF_TIP;
    tray_.hIcon = plat::LoadIcon(running ? kRunningIcon : kIdleIcon);
    SetField(tray_.szTip, text && running ? tip : GetWindowText());
    plat::TrayIcon::Notify(plat::NIM_MODIFY, tray_);
}

void CTalvenDlg::OnMacroStatus(plat::WPARAM macroId, int status)
{
    const std::string id = posted_text::Take(macroId);
    for (const auto& page : scriptPages_)
        page->OnMacroStatus(id, status);
}

void CTalvenDlg::ShowLostParts()
{
    // A damaged package and a disk that took not everything are told apart: only the
    // second is the user's to mend, by making room and starting again.
    std::string text;
    for (const bool notWritten : {false, true}) {
        // A long list is cut: the log has every record.
        constexpr std::size_t kShownParts = 8;
        std::string list;
        std::size_t count = 0;
        for (const LostPart& lost : package_->LostParts()) {
            if (lost.notWritten == notWritten && count++ < kShownParts)
                list += lost.Describe() + "\n";
        }
        if (count == 0)
            continue;
        if (count > kShownParts)
            list += "… (" + std::to_string(count - kShownParts) + ")\n";
        char paragraph[4096];
        std::snprintf(paragraph, sizeof paragraph,
                      plat::res::LoadString(notWritten ? kPartsNotWrittenString : kPackageDamagedString).c_str(),
                      list.c_str());
        text += (text.empty() ? "" : "\n") + std::string(paragraph);
    }
    if (!text.empty())
        plat::MessageBox(GetSafeHwnd(), text, GetWindowText(), plat::MB_OK | plat::MB_ICONWARNING);
}

void CTalvenDlg::OnDestroy()
{
    plat::TrayIcon::Notify(plat::NIM_DELETE, tray_);
    plat::DeleteFile(CHtmlFrameWnd::PageFilePath());
    plat::DeleteFile(plat::PerProcessTempFile("background.bmp"));
}

void CTalvenDlg::PaintMinimised()
{
    plat::PaintDC dc(GetSafeHwnd());
    SendMessage(plat::WM_ICONERASEBKGND, (*dc).ToWParam(), 0);
    if (!icon_)
        return;
    const plat::Rect client = GetClientRect();
    const int x = (client.Width() - icon_->Width() + 1) / 2;
    const int y = (client.Height() - icon_->Height() + 1) / 2;
    dc->DrawBitmap(plat::Rect::FromSize(x, y, icon_->Width(), icon_->Height()), *icon_,
                   {0, 0, icon_->Width(), icon_->Height()}, {plat::AC_SRC_OVER, 0, 255, plat::AC_SRC_ALPHA});
}
