// One filter in front of every Qt event: input meant for a disabled window never reaches
// it (Windows keeps a child's enabled state its own, so Qt's disabling cannot be used),
// and dialogs get their keys before the focused control, as IsDialogMessage gives them.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "plat/ui/DialogNavigation.h"
#include "plat/ui/WindowImpl.h"

namespace plat::detail {

namespace {

bool IsMouse(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove;
}

bool IsInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// The enabled window that gets the mouse input of a disabled child: its parent, as in
// Windows, when everything above the child is enabled; 0 when the input is lost.
HWND MouseHeirOf(HWND hwnd) {
    Window* w = Window::FromHandle(hwnd);
    while (w && w->IsWindowEnabled() && (w->GetStyle() & WS_CHILD)) w = Window::FromHandle(w->GetParent());
    if (!w || !(w->GetStyle() & WS_CHILD)) return 0;
    const HWND parent = w->GetParent();
    return InputBlocked(parent) ? 0 : parent;
}

void SendMouseTo(HWND hwnd, QEvent* event) {
    QWidget* target = WidgetOf(hwnd);
    if (!target) return;
    if (event->type() == QEvent::Wheel) {
        const auto* we = static_cast<QWheelEvent*>(event);
        QWheelEvent copy(target->mapFromGlobal(we->globalPosition()), we->globalPosition(), we->pixelDelta(),
                         we->angleDelta(), we->buttons(), we->modifiers(), we->phase(), we->inverted());
        QApplication::sendEvent(target, &copy);
        return;
    }
    const auto* me = static_cast<QMouseEvent*>(event);
    const QPointF local = target->mapFromGlobal(me->globalPosition());
    QMouseEvent copy(me->type(), local, local, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
    QApplication::sendEvent(target, &copy);
}

class InputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (!IsInput(type) || !watched->isWidgetType()) return false;
        const HWND hwnd = HandleInTopLevel(static_cast<QWidget*>(watched));
        if (!hwnd) return false;
        if (InputBlocked(hwnd)) {
            if (IsMouse(type) || type == QEvent::Wheel) {
                if (const HWND heir = MouseHeirOf(hwnd)) SendMouseTo(heir, event);
            }
            event->accept();
            return true;
        }
        if (type == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
            if (mods == Qt::NoModifier &&
                HandleDialogKey(hwnd, VirtualKey(key->key()), (key->modifiers() & Qt::ShiftModifier) != 0)) {
                event->accept();
                return true;
            }
        }
        return false;
    }
};

}  // namespace

bool InputBlocked(HWND hwnd) {
    for (Window* w = Window::FromHandle(hwnd); w; w = Window::FromHandle(w->GetParent())) {
        if (!w->IsWindowEnabled()) return true;
        if (!(w->GetStyle() & WS_CHILD)) return false;
    }
    return false;
}

void InstallInputFilter() {
    static InputFilter* filter = nullptr;
    if (filter) return;
    filter = new InputFilter;
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace plat::detail
