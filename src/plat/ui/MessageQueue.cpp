// SendMessage and PostMessage, from the user-interface thread or any other.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QThread>

#include <future>
#include <memory>

#include "plat/ui/Window.h"
#include "plat/ui/WindowImpl.h"
#include "plat/ui/WindowTable.h"

namespace plat {

namespace {

const QEvent::Type kPostedType = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kSentType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct MessageEvent : QEvent {
    MessageEvent(QEvent::Type type, HWND h, UINT m, WPARAM w, LPARAM l)
        : QEvent(type), hwnd(h), message(m), wParam(w), lParam(l) {}
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A message sent from another thread; the sender waits for the result. A message that
// is never delivered (the application went away) still releases the sender with 0.
struct SentEvent : MessageEvent {
    using MessageEvent::MessageEvent;
    ~SentEvent() override {
        if (!answered) result.set_value(0);
    }
    std::promise<LRESULT> result;
    bool answered = false;
};

// One receiver in the user-interface thread keeps posted messages in one queue, in order.
class Dispatcher : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == kPostedType) {
            const auto* m = static_cast<MessageEvent*>(e);
            if (Window::IsWindow(m->hwnd)) SendMessage(m->hwnd, m->message, m->wParam, m->lParam);
            return true;
        }
        if (e->type() == kSentType) {
            auto* m = static_cast<SentEvent*>(e);
            const LRESULT r = SendMessage(m->hwnd, m->message, m->wParam, m->lParam);
            m->answered = true;
            m->result.set_value(r);
            return true;
        }
        return QObject::event(e);
    }
};

Dispatcher* GetDispatcher() {
    // Made on the user-interface thread by EnsureApplication; lives with the process.
    static Dispatcher* dispatcher = [] {
        auto* d = new Dispatcher;
        d->moveToThread(QCoreApplication::instance()->thread());
        return d;
    }();
    return dispatcher;
}

bool OnUiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

}  // namespace

namespace detail {
void MakeDispatcher() { GetDispatcher(); }
}  // namespace detail

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!OnUiThread()) {
        if (!Window::IsWindow(hwnd)) return 0;
        auto event = std::make_unique<SentEvent>(kSentType, hwnd, message, wParam, lParam);
        std::future<LRESULT> result = event->result.get_future();
        QCoreApplication::postEvent(GetDispatcher(), event.release());
        return result.get();
    }
    Window* window = Window::FromHandle(hwnd);
    return window ? window->Dispatch(message, wParam, lParam) : 0;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Window::IsWindow(hwnd) || !QCoreApplication::instance()) return false;
    QCoreApplication::postEvent(GetDispatcher(), new MessageEvent(kPostedType, hwnd, message, wParam, lParam));
    return true;
}

}  // namespace plat
