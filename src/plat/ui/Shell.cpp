/*
 * Stands in for the Windows shell on Qt: message boxes, opening addresses with the desktop's
 * opener, and notification-area icons. Each piece keeps its state in a function-local static, and
 * test hooks installed there take over before any real UI is touched. A message box tries the test
 * responder, then the quit check, then the skin's presenter, and only then shows a QMessageBox in
 * a MessageLoop of its own. Tray icons are kept in a map keyed by window and id. Their Qt icons
 * exist only while a tray host is there, and a timer started by the first NIM_ADD creates or drops
 * them as the host comes and goes.
 */
#include "plat/ui/Shell.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "plat/sys/ChildReaper.h"
#include "plat/sys/Process.h"
#include "plat/sys/QuitRequest.h"
#include "plat/sys/Resources.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/BitmapImpl.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Window.h"
#include "plat/ui/WindowImpl.h"

namespace plat {

namespace {

// The buttons' labels in the string table.
constexpr unsigned kOkString = 128;
constexpr unsigned kCancelString = 129;
constexpr unsigned kYesString = 130;
constexpr unsigned kNoString = 131;

// Test responder; when set, MessageBox returns its answer before anything else is checked.
std::function<int(const MessageBoxCall&)>& Responder() {
    static std::function<int(const MessageBoxCall&)> responder;
    return responder;
}

// The skin's presenter; an empty function, or one that returns nullopt, falls through to the plain
// Qt box.
MessageBoxPresenter& Presenter() {
    static MessageBoxPresenter presenter;
    return presenter;
}

std::function<bool(const std::string&)>& Recorder() {
    static std::function<bool(const std::string&)> recorder;
    return recorder;
}

// A fixed-size field may lack its terminator; read no further than the field.
template <std::size_t N>
std::string Field(const char (&field)[N]) {
    // A 128-byte tip with no zero byte yields all 128 characters rather than running past the
    // array.
    std::size_t n = 0;
    while (n < N && field[n]) ++n;
    return std::string(field, n);
}

// state is what tests and later updates see; icon is null while no tray host is there.
struct TrayEntry {
    TrayIconState state;
    std::unique_ptr<QSystemTrayIcon> icon;
};

std::map<std::pair<HWND, UINT>, TrayEntry>& Tray() {
    static std::map<std::pair<HWND, UINT>, TrayEntry> tray;
    return tray;
}

// Only the fields named in uFlags change. The state is always updated, but the Qt icon only when
// one exists, so updates made without a host are kept and used once the icon is created.
void Apply(TrayEntry& entry, const NOTIFYICONDATA& data) {
    if (data.uFlags & NIF_MESSAGE) entry.state.callbackMessage = data.uCallbackMessage;
    if (data.uFlags & NIF_TIP) entry.state.tip = Field(data.szTip);
    if (data.uFlags & NIF_ICON) {
        // A null hIcon with NIF_ICON records that the entry has no picture.
        entry.state.hasIcon = data.hIcon != nullptr;
        entry.state.icon = data.hIcon;
    }
    if (data.uFlags & NIF_INFO) entry.state.balloon = Field(data.szInfo);
    if (!entry.icon) return;
    if (data.uFlags & NIF_ICON) entry.icon->setIcon(detail::ToQIcon(data.hIcon));
    if (data.uFlags & NIF_TIP) entry.icon->setToolTip(QString::fromStdString(entry.state.tip));
    // A balloon is shown only now, on the NIF_INFO update with non-empty text; ShowOnTray sets
    // only the picture and tip, so a balloon sent without a host is kept in state but never shown.
    if ((data.uFlags & NIF_INFO) && !entry.state.balloon.empty()) {
        entry.icon->showMessage(QString::fromStdString(Field(data.szInfoTitle)),
                                QString::fromStdString(entry.state.balloon),
                                data.dwInfoFlags == NIIF_INFO ? QSystemTrayIcon::Information : QSystemTrayIcon::NoIcon);
    }
}

void MakeTrayIcon(TrayEntry& entry) {
    entry.icon = std::make_unique<QSystemTrayIcon>();
    const HWND hwnd = entry.state.hwnd;
    const UINT id = entry.state.id;
    // hwnd and id are copied into the handler; only a plain click (Trigger) goes through
    // ClickTrayIcon, so it posts the same message a test click does.
    QObject::connect(entry.icon.get(), &QSystemTrayIcon::activated, [hwnd, id](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::Trigger) test::ClickTrayIcon(hwnd, id);
    });
}

// The icon goes onto the tray host with what it shows so far.
void ShowOnTray(TrayEntry& entry) {
    if (!entry.icon) {
        MakeTrayIcon(entry);
        // The entry's last known picture and tip are applied to the new Qt icon.
        if (entry.state.hasIcon) entry.icon->setIcon(detail::ToQIcon(entry.state.icon));
        entry.icon->setToolTip(QString::fromStdString(entry.state.tip));
    }
    entry.icon->show();
    entry.state.shown = true;
}

// Set by test::SetTrayHost; while it holds a value, Available returns it and never asks Qt.
std::optional<bool>& TrayHostOverride() {
    static std::optional<bool> forced;
    return forced;
}

// A tray host may come or go while the program runs (a panel restarted, a session
// without one): the icons follow it, and their windows are told.
struct TrayHostWatch {
    std::unique_ptr<QTimer> timer;
    bool available = false;
};

TrayHostWatch& TrayHost() {
    static TrayHostWatch watch;
    return watch;
}

// Does nothing unless availability changed since the last look, so each change is acted on once.
void LookAtTrayHost() {
    TrayHostWatch& watch = TrayHost();
    const bool available = TrayIcon::Available();
    if (available == watch.available) return;
    watch.available = available;
    // A window with several icons gets one WM_TRAYHOSTCHANGED per change, not one per icon.
    std::set<HWND> told;
    for (auto& [key, entry] : Tray()) {
        if (available) {
            ShowOnTray(entry);
        } else {
            entry.icon.reset();
            entry.state.shown = false;
        }
        // wParam is 1 when the host came and 0 when it went.
        if (told.insert(key.first).second) PostMessage(key.first, WM_TRAYHOSTCHANGED, available ? 1 : 0, 0);
    }
}

// Starts the watch once; later calls return at once.
void WatchTrayHost() {
    TrayHostWatch& watch = TrayHost();
    if (watch.timer) return;
    constexpr int kLookEveryMs = 2000;
    // The starting availability is taken before the first tick, so that tick does not report a
    // change that did not happen.
    watch.available = TrayIcon::Available();
    watch.timer = std::make_unique<QTimer>();
    watch.timer->setInterval(kLookEveryMs);
    QObject::connect(watch.timer.get(), &QTimer::timeout, [] { LookAtTrayHost(); });
    watch.timer->start();
}

}  // namespace

// Only the low four bits pick the button set; any value other than MB_OKCANCEL or MB_YESNO, MB_OK
// included, gives a single OK.
std::vector<int> MessageBoxAnswers(UINT type) {
    switch (type & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    default: return {IDOK};
    }
}

// The last answer: IDOK for an OK box, IDCANCEL for OK/Cancel, IDNO for Yes/No.
int MessageBoxRefusal(UINT type) { return MessageBoxAnswers(type).back(); }

std::string MessageBoxButtonText(int answer) {
    switch (answer) {
    case IDCANCEL: return res::LoadString(kCancelString);
    case IDYES: return res::LoadString(kYesString);
    case IDNO: return res::LoadString(kNoString);
    default: return res::LoadString(kOkString);
    }
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { Presenter() = std::move(presenter); }

// The responder is asked even after a quit request; the presenter and the real box are not.
int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
    const MessageBoxCall call{owner, std::string(text), std::string(caption), type};
    if (Responder()) return Responder()(call);
    const int refusal = MessageBoxRefusal(type);
    // A program asked to end asks nothing more.
    if (QuitRequested()) return refusal;
    if (Presenter()) {
        if (const std::optional<int> answer = Presenter()(call)) return *answer;
    }
    detail::EnsureApplication();
    // The owner may be destroyed while the box is shown (by a message the box's loop
    // dispatches), and Qt deletes the box with it: the box lives on the heap, and its end
    // ends the loop, as if it had been closed without an answer.
    QPointer<QMessageBox> box = new QMessageBox(detail::WidgetOf(owner));
    box->setWindowTitle(QString::fromStdString(call.caption));
    box->setText(QString::fromStdString(call.text));
    // Bits 0xF0 pick the icon; any other value shows none.
    switch (type & 0xF0) {
    case MB_ICONERROR: box->setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box->setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box->setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box->setIcon(QMessageBox::Information); break;
    default: break;
    }
    std::vector<std::pair<QPushButton*, int>> buttons;
    for (const int answer : MessageBoxAnswers(type)) {
        // IDCANCEL, the only answer not named here, gets RejectRole.
        const QMessageBox::ButtonRole role = answer == IDYES   ? QMessageBox::YesRole
                                             : answer == IDNO  ? QMessageBox::NoRole
                                             : answer == IDOK  ? QMessageBox::AcceptRole
                                                               : QMessageBox::RejectRole;
        buttons.emplace_back(box->addButton(QString::fromStdString(MessageBoxButtonText(answer)), role), answer);
    }
    // Our own loop, not the box's: a quit ends it like every other loop of the program.
    MessageLoop loop;
    // Either the box finishing or its deletion with its owner ends the loop, so Run always
    // returns.
    QObject::connect(box, &QDialog::finished, [&loop](int) { loop.Exit(0); });
    QObject::connect(box, &QObject::destroyed, [&loop] { loop.Exit(0); });
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    loop.Run();
    // The box was destroyed during the loop, so no button can be read and the box counts as
    // refused.
    if (!box) return refusal;
    // If the clicked button is none of ours (the box closed without a choice), the refusal stands.
    int answer = refusal;
    for (const auto& [button, id] : buttons) {
        if (box->clickedButton() == button) answer = id;
    }
    // The QPointer still tracks a live box here, and deleting it removes the box from its parent.
    delete box;
    return answer;
}

// Returns true once the opener process starts; whether it then opens anything is not checked.
bool ShellOpen(std::string_view target) {
    const std::string copy(target);
    // An empty target fails before the recorder sees it.
    if (copy.empty()) return false;
    if (Recorder()) return Recorder()(copy);
    // fromUserInput turns a bare path or host name into a file or web URL.
    const QUrl url = QUrl::fromUserInput(QString::fromStdString(copy));
    if (!url.isValid()) return false;
    // The desktop's opener and the browser it starts are not ours: they get the user's own
    // environment, never a carried runtime's libraries, plug-ins or fonts.
    auto opener = Process::Spawn("xdg-open", std::vector<std::string>{url.toString(QUrl::FullyEncoded).toStdString()}, {},
                                 ChildEnvironment::kSystem);
    if (!opener) return false;
    // One reaper for the whole program adopts every opener, so each can be waited on after this
    // call returns.
    static ChildReaper openers;
    openers.Adopt(std::move(*opener));
    return true;
}

bool TrayIcon::Available() {
    // The test override comes first, so tests need no Qt application.
    if (TrayHostOverride()) return *TrayHostOverride();
    detail::EnsureApplication();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::Notify(UINT message, const NOTIFYICONDATA& data) {
    auto& tray = Tray();
    const auto key = std::make_pair(data.hWnd, data.uID);
    const auto it = tray.find(key);
    switch (message) {
    case NIM_ADD: {
        // Adding a (window, id) pair twice, or for a handle that is not a window, fails and
        // changes nothing.
        if (it != tray.end() || !Window::IsWindow(data.hWnd)) return false;
        detail::EnsureApplication();
        TrayEntry& entry = tray[key];
        // The callback message, texts, flags and picture start empty; Apply then fills in only
        // what uFlags names.
        entry.state = {data.hWnd, data.uID, 0, {}, {}, false, false, nullptr};
        WatchTrayHost();
        // The Qt icon is made before Apply so the first update reaches it; without a host only the
        // state is stored.
        if (TrayHost().available) MakeTrayIcon(entry);
        Apply(entry, data);
        if (entry.icon) ShowOnTray(entry);
        return true;
    }
    case NIM_MODIFY:
        if (it == tray.end()) return false;
        Apply(it->second, data);
        return true;
    case NIM_DELETE:
        if (it == tray.end()) return false;
        // Erasing the entry destroys its Qt icon with it, which removes it from the tray.
        tray.erase(it);
        return true;
    default:
        return false;
    }
}

namespace test {

void SetMessageBoxResponder(std::function<int(const MessageBoxCall&)> responder) { Responder() = std::move(responder); }
void SetShellOpenRecorder(std::function<bool(const std::string&)> recorder) { Recorder() = std::move(recorder); }

// Copies of every entry's state, in (window, id) order.
std::vector<TrayIconState> TrayIcons() {
    std::vector<TrayIconState> out;
    for (const auto& [key, entry] : Tray()) out.push_back(entry.state);
    return out;
}

void SetTrayHost(std::optional<bool> available) {
    TrayHostOverride() = available;
    // Takes effect at once only when the watch is running; otherwise the next NIM_ADD reads the
    // new value.
    if (TrayHost().timer) LookAtTrayHost();
}

bool ClickTrayIcon(HWND hwnd, UINT id) {
    const auto it = Tray().find({hwnd, id});
    // An icon added without NIF_MESSAGE has no callback message, so the click posts nothing and
    // returns false.
    if (it == Tray().end() || it->second.state.callbackMessage == 0) return false;
    return PostMessage(hwnd, it->second.state.callbackMessage, id, WM_LBUTTONDOWN);
}

}  // namespace test

}  // namespace plat
