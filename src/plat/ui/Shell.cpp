#include "plat/ui/Shell.h"

#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QUrl>

#include <map>
#include <memory>

#include "plat/sys/ChildReaper.h"
#include "plat/sys/Process.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/BitmapImpl.h"
#include "plat/ui/Window.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

std::function<int(const MessageBoxCall&)>& Responder() {
    static std::function<int(const MessageBoxCall&)> responder;
    return responder;
}

std::function<bool(const std::string&)>& Recorder() {
    static std::function<bool(const std::string&)> recorder;
    return recorder;
}

// A fixed-size field may lack its terminator; read no further than the field.
template <std::size_t N>
std::string Field(const char (&field)[N]) {
    std::size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field, n);
}

struct TrayEntry {
    TrayIconState state;
    std::unique_ptr<QSystemTrayIcon> icon;
};

std::map<std::pair<HWND, UINT>, TrayEntry>& Tray() {
    static std::map<std::pair<HWND, UINT>, TrayEntry> tray;
    return tray;
}

void Apply(TrayEntry& entry, const NOTIFYICONDATA& data) {
    if (data.uFlags & NIF_MESSAGE) entry.state.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_TIP) entry.state.tip = Field(data.szTip);
    if (data.uFlags & NIF_ICON) {
        entry.state.hasIcon = data.hIcon != nullptr;
        entry.state.icon = data.hIcon;
    }
    if (data.uFlags & NIF_INFO) entry.state.balloon = Field(data.szInfo);
    if (!entry.icon) return;
    if (data.uFlags & NIF_ICON) entry.icon->setIcon(detail::ToQIcon(data.hIcon));
    if (data.uFlags & NIF_TIP) entry.icon->setToolTip(QString::fromStdString(entry.state.tip));
    if ((data.uFlags & NIF_INFO) && !entry.state.balloon.empty()) {
        entry.icon->showMessage(QString::fromStdString(Field(data.szInfoTitle)),
                                QString::fromStdString(entry.state.balloon),
                                data.dwInfoFlags == NIIF_INFO ? QSystemTrayIcon::Information : QSystemTrayIcon::NoIcon);
    }
}

}  // namespace

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
    const MessageBoxCall call{owner, std::string(text), std::string(caption), type};
    if (Responder()) return Responder()(call);
    detail::EnsureApplication();
    QMessageBox box(detail::WidgetOf(owner));
    box.setWindowTitle(QString::fromStdString(call.caption));
    box.setText(QString::fromStdString(call.text));
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    const auto add = [&](const char* label, QMessageBox::ButtonRole role, int id) {
        buttons.emplace_back(box.addButton(QString::fromUtf8(label), role), id);
    };
    switch (type & 0xF) {
    case MB_OKCANCEL:
        add("确定", QMessageBox::AcceptRole, IDOK);
        add("取消", QMessageBox::RejectRole, IDCANCEL);
        break;
    case MB_YESNO:
        add("是", QMessageBox::YesRole, IDYES);
        add("否", QMessageBox::NoRole, IDNO);
        break;
    default:
        add("确定", QMessageBox::AcceptRole, IDOK);
        break;
    }
    box.exec();
    for (const auto& [button, id] : buttons) {
        if (box.clickedButton() == button) return id;
    }
    return (type & 0xF) == MB_YESNO ? IDNO : (type & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
}

bool ShellOpen(std::string_view target) {
    const std::string copy(target);
    if (copy.empty()) return false;
    if (Recorder()) return Recorder()(copy);
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(copy));
    if (!url.isValid()) return false;
    // The desktop's opener and the browser it starts are not ours: they get the user's own
    // environment, never a carried runtime's libraries, plug-ins or fonts.
    auto opener = Process::Spawn("xdg-open", std::vector<std::string>{url.toString(QUrl::FullyEncoded).toStdString()}, {},
                                 ChildEnvironment::kSystem);
    if (!opener) return false;
    static ChildReaper openers;
    openers.Adopt(std::move(*opener));
    return true;
}

bool TrayIcon::Notify(UINT message, const NOTIFYICONDATA& data) {
    auto& tray = Tray();
    const auto key = std::make_pair(data.hWnd, data.uID);
    const auto it = tray.find(key);
    switch (message) {
    case NIM_ADD: {
        if (it != tray.end() || !Window::IsWindow(data.hWnd)) return false;
        detail::EnsureApplication();
        TrayEntry& entry = tray[key];
        entry.state = {data.hWnd, data.uID, 0, {}, {}, false, false, nullptr};
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            entry.icon = std::make_unique<QSystemTrayIcon>();
            const HWND hwnd = data.hWnd;
            const UINT id = data.uID;
            QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, [hwnd, id](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger) test::ClickTrayIcon(hwnd, id);
            });
        }
        Apply(entry, data);
        if (entry.icon) {
            entry.icon->show();
            entry.state.shown = true;
        }
        return true;
    }
    case NIM_MODIFY:
        if (it == tray.end()) return false;
        Apply(it->second, data);
        return true;
    case NIM_DELETE:
        if (it == tray.end()) return false;
        tray.erase(it);
        return true;
    default:
        return false;
    }
}

namespace test {

void SetMessageBoxResponder(std::function<int(const MessageBoxCall&)> responder) { Responder() = std::move(responder); }
void SetShellOpenRecorder(std::function<bool(const std::string&)> recorder) { Recorder() = std::move(recorder); }

std::vector<TrayIconState> TrayIcons() {
    std::vector<TrayIconState> out;
    for (const auto& [key, entry] : Tray()) out.push_back(entry.state);
    return out;
}

bool ClickTrayIcon(HWND hwnd, UINT id) {
    const auto it = Tray().find({hwnd, id});
    if (it == Tray().end() || it->second.state.callbackMessage == 0) return false;
    return PostMessage(hwnd, it->second.state.callbackMessage, id, WM_LBUTTONDOWN);
}

}  // namespace test

}  // namespace plat
