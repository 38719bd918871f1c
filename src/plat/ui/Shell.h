#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"

namespace plat {

class Bitmap;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;

// A message box with the Windows button sets (OK, OK/Cancel, Yes/No) and icons; returns
// IDOK, IDCANCEL, IDYES or IDNO. Texts are UTF-8 (Chinese included). It takes the look of
// the presenter set (the skin's), else it is the system's plain box.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type);

// The answers of a box of `type`, the default first (IDOK; IDOK, IDCANCEL; IDYES, IDNO).
std::vector<int> MessageBoxAnswers(UINT type);
// The answer of a box that is closed, or ended unanswered.
int MessageBoxRefusal(UINT type);
// The label of the button of `answer`, in the program's language.
std::string MessageBoxButtonText(int answer);

struct MessageBoxCall;
// Shows a box in a look of the program's own and returns its answer, or nullopt to leave
// the box to the plain one (a skin without a message box, say).
using MessageBoxPresenter = std::function<std::optional<int>(const MessageBoxCall&)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// ShellExecute "open": the user's program for an address or file. False when nothing opened it.
bool ShellOpen(std::string_view target);

constexpr UINT NIM_ADD = 0;
constexpr UINT NIM_MODIFY = 1;
constexpr UINT NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;
constexpr UINT NIF_INFO = 0x10;
constexpr std::uint32_t NIIF_INFO = 0x1;

struct NOTIFYICONDATA {
    std::uint32_t cbSize = sizeof(NOTIFYICONDATA);
    HWND hWnd = 0;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    const Bitmap* hIcon = nullptr;
    char szTip[128] = {};
    char szInfo[256] = {};
    char szInfoTitle[64] = {};
    std::uint32_t dwInfoFlags = 0;
};

// The notification-area icon, addressed by (window, id) like Shell_NotifyIcon. A left
// click posts the callback message with wParam = id and lParam = WM_LBUTTONDOWN. Without
// a tray host the icon is only kept in the process's list (see test::TrayIcons).
// While no tray host is there, icons are kept and go onto one when it comes; a window
// with an icon gets WM_TRAYHOSTCHANGED when the host comes or goes.
class TrayIcon {
public:
    static bool Notify(UINT message, const NOTIFYICONDATA& data);
    // True when the desktop has a notification area to show icons in.
    static bool Available();
};

struct MessageBoxCall {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type;
};

struct TrayIconState {
    HWND hwnd;
    UINT id;
    UINT callbackMessage;
    std::string tip;
    std::string balloon;
    bool hasIcon;
    bool shown;  // a tray host shows it
    const Bitmap* icon = nullptr;  // the icon shown
};

namespace test {
// While set, message boxes are answered by the responder and never shown.
void SetMessageBoxResponder(std::function<int(const MessageBoxCall&)> responder);
// While set, ShellOpen hands its target to the recorder instead of opening it.
void SetShellOpenRecorder(std::function<bool(const std::string&)> recorder);
std::vector<TrayIconState> TrayIcons();
// Stands in for the desktop's answer whether there is a tray host (nullopt: ask it again).
void SetTrayHost(std::optional<bool> available);
// What a left click on the icon does.
bool ClickTrayIcon(HWND hwnd, UINT id);
}  // namespace test

}  // namespace plat
