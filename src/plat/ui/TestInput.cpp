/*
 * Sends synthetic Qt events straight to widgets so tests can act as a user. Each mouse call turns
 * an HWND and client point into the deepest widget under it. Two shared pointers carry state
 * between calls: the hovered widget, for Enter and Leave, and the pressed widget, which receives
 * mouse events until release as the implicit grab does. Keys go to the window's focus proxy. The
 * window-manager and waiting helpers pump the message loop so queued effects land before they
 * return.
 */
#include "plat/ui/TestInput.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include "plat/ui/MessageLoop.h"
#include "plat/ui/WindowImpl.h"

namespace plat::test {

namespace {

QPointer<QWidget> hovered;
QPointer<QWidget> pressed;

struct Target {
    QWidget* widget = nullptr;
    QPoint local;
    QPoint global;
};

// The point is mapped through global coordinates, so the local point is relative to the chosen
// child. An unknown HWND gives a null widget, and every caller then does nothing.
Target Resolve(HWND hwnd, Point p) {
    Target t;
    QWidget* top = detail::WidgetOf(hwnd);
    if (!top) return t;
    const QPoint point(p.x, p.y);
    QWidget* child = top->childAt(point);
    t.widget = child ? child : top;
    t.global = top->mapToGlobal(point);
    t.local = t.widget->mapFromGlobal(t.global);
    return t;
}

void Hover(const Target& t) {
    // Only a change of widget sends events, and the old widget gets Leave before the new one gets
    // Enter.
    if (hovered == t.widget) return;
    if (hovered) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(hovered, &leave);
    }
    hovered = t.widget;
    QEnterEvent enter(t.local, t.local, t.global);
    QApplication::sendEvent(t.widget, &enter);
}

void SendMouse(QEvent::Type type, const Target& t, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // While a button is held the pressed widget keeps getting the mouse (the implicit grab).
    QWidget* receiver = (pressed && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick)
                            ? pressed.data()
                            : t.widget;
    // The grabbing widget may not be the one under the point, so the position is recomputed for
    // whichever widget receives the event.
    const QPoint local = receiver->mapFromGlobal(t.global);
    QMouseEvent event(type, local, local, t.global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(receiver, &event);
}

}  // namespace

void MouseMove(HWND hwnd, Point p) {
    const Target t = Resolve(hwnd, p);
    if (!t.widget) return;
    // While a button is held, the hover is not moved.
    if (!pressed) Hover(t);
    SendMouse(QEvent::MouseMove, t, Qt::NoButton, pressed ? Qt::LeftButton : Qt::NoButton);
}

void MouseDown(HWND hwnd, Point p, bool right) {
    const Target t = Resolve(hwnd, p);
    if (!t.widget) return;
    // Hover comes first so the widget gets Enter before the press.
    Hover(t);
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    SendMouse(QEvent::MouseButtonPress, t, button, button);
    pressed = t.widget;
    // The X11 platform asks for the context menu when the right button goes down.
    if (right && t.widget) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, t.local, t.global);
        QApplication::sendEvent(t.widget, &menu);
    }
}

void MouseUp(HWND hwnd, Point p, bool right) {
    const Target t = Resolve(hwnd, p);
    if (!t.widget) return;
    // The release still reaches the pressed widget through SendMouse, with no buttons left held.
    // Only after that is the grab dropped.
    SendMouse(QEvent::MouseButtonRelease, t, right ? Qt::RightButton : Qt::LeftButton, Qt::NoButton);
    pressed = nullptr;
}

void Click(HWND hwnd, Point p) {
    MouseDown(hwnd, p);
    MouseUp(hwnd, p);
}

void DoubleClick(HWND hwnd, Point p) {
    Click(hwnd, p);
    const Target t = Resolve(hwnd, p);
    if (!t.widget) return;
    // Click has cleared the grab, so the double-click press goes to the widget under the point.
    // That widget is then grabbed again so the final release reaches it.
    SendMouse(QEvent::MouseButtonDblClick, t, Qt::LeftButton, Qt::LeftButton);
    pressed = t.widget;
    MouseUp(hwnd, p);
}

void Wheel(HWND hwnd, Point p, int delta) {
    const Target t = Resolve(hwnd, p);
    if (!t.widget) return;
    // The delta is an angle delta on the vertical axis with no pixel delta; in Qt's units, 120 is
    // one wheel step.
    QWheelEvent event(t.local, t.global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(t.widget, &event);
}

void MouseAway() {
    if (!hovered) return;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hovered, &leave);
    hovered = nullptr;
}

namespace {

int QtKey(UINT vk) {
    // Letters and digits share their codes with Qt keys, and F keys run in order in both, so VK_F1
    // + 3 gives Qt::Key_F4. Unmapped keys give 0.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
    if (vk >= VK_F1 && vk < VK_F1 + 24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

QWidget* KeyTarget(HWND hwnd) {
    QWidget* w = detail::WidgetOf(hwnd);
    // A widget with a focus proxy takes keys through that proxy, as real focus would.
    return w && w->focusProxy() ? w->focusProxy() : w;
}

void SendKey(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

}  // namespace

void Key(HWND hwnd, UINT virtualKey, std::u32string_view text, bool shift) {
    QWidget* target = KeyTarget(hwnd);
    if (!target) return;
    // Shift+Tab reaches Qt as Backtab, as the window system gives it.
    const int key = virtualKey == VK_TAB && shift ? static_cast<int>(Qt::Key_Backtab) : QtKey(virtualKey);
    SendKey(target, key, QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())),
            shift ? Qt::ShiftModifier : Qt::NoModifier);
}

void TypeText(HWND hwnd, std::string_view utf8) {
    QWidget* target = KeyTarget(hwnd);
    if (!target) return;
    const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // This walks code points rather than UTF-16 units, so a character outside the basic plane is
    // sent as one key.
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\n') {
            SendKey(target, Qt::Key_Return, QStringLiteral("\r"));
            continue;
        }
        const QString one = QString::fromUcs4(&c, 1);
        // ASCII letters and digits get the upper-case key code with the typed text, so 'a' gives
        // Qt::Key_A with text "a". Other characters go as Key_unknown carrying only their text.
        const int key = c < 0x80 && QChar(c).isLetterOrNumber() ? QChar(c).toUpper().unicode() : static_cast<int>(Qt::Key_unknown);
        SendKey(target, c == U' ' ? Qt::Key_Space : key, one);
    }
}

std::vector<std::string> PopupMenuItems() {
    std::vector<std::string> items;
    if (const auto* menu = dynamic_cast<QMenu*>(QApplication::activePopupWidget())) {
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator()) items.push_back(action->text().toStdString());
        }
    }
    return items;
}

// The loop is needed because closing one popup can leave another active; it stops when none is
// left.
void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

void CloseFromWindowManager(HWND hwnd) {
    if (QWidget* w = detail::WidgetOf(hwnd)) {
        QCloseEvent event;
        QApplication::sendEvent(w, &event);
    }
}

namespace {

void SetStateFromWindowManager(HWND hwnd, Qt::WindowStates state) {
    QWidget* w = detail::WidgetOf(hwnd);
    // A widget that was never shown has no window handle, and then only the pump runs. Pumping
    // lets the state change be handled before returning.
    if (w && w->windowHandle()) w->windowHandle()->setWindowStates(state);
    PumpMessages();
}

}  // namespace

void MinimizeFromWindowManager(HWND hwnd) { SetStateFromWindowManager(hwnd, Qt::WindowMinimized); }
void RestoreFromWindowManager(HWND hwnd) { SetStateFromWindowManager(hwnd, Qt::WindowNoState); }

void ActivateOtherApplication() {
    QApplication::setActiveWindow(nullptr);
    PumpMessages();
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // done is checked before any pumping, so a condition that is already true returns at once.
    // Otherwise the call returns false once more than the limit has passed, just over 2000 ms by
    // default.
    while (!done()) {
        if (timer.elapsed() > milliseconds) return false;
        PumpMessages();
        QThread::msleep(1);
    }
    return true;
}

void Pump(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    // The do-while pumps at least once, so Pump() with 0 handles the queue once and never sleeps.
    do {
        PumpMessages();
        if (milliseconds > 0) QThread::msleep(1);
    } while (timer.elapsed() < milliseconds);
}

}  // namespace plat::test
