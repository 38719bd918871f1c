// Qt events become the messages a Windows program sees, in the same order.

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWindow>

#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "plat/ui/DCImpl.h"
#include "plat/ui/WindowImpl.h"
#include "plat/ui/WindowTable.h"

namespace plat::detail {

// Turns each Qt event a bridged widget receives into the Windows messages its window procedure
// expects, and tells the widget's event() whether Qt's own handling should still run. Translate
// sorts events by type and hands mouse, wheel and paint events to TranslateMouse, TranslateWheel
// and Paint. Every message made from an event goes through SendTranslated, which notes whether the
// window procedure let that very message reach default processing (NoteDefault). Only then is
// nullopt returned, so the Qt class sees the event. The life pointer is checked after each
// dispatch, because a window procedure may destroy its window. VirtualKey maps Qt keys to
// virtual-key codes: letters and digits keep their Qt code, F1–F24 count up from VK_F1, and
// anything unlisted gives 0.
UINT VirtualKey(int key) {
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9)) return static_cast<UINT>(key);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;  // Shift+Tab
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

namespace {

// Builds the MK_ bits of a mouse message's wParam. Only the left and right buttons and Shift and
// Control are carried, so a middle button or Alt adds no bit.
WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

}  // namespace

// Null for handle 0 or for a handle no longer in the table.
WindowImpl* ImplOf(HWND hwnd) {
    Window* w = LookupWindow(hwnd);
    return w ? &w->Impl() : nullptr;
}

// Also null when the window's widget has already been deleted, since QPointer clears itself.
QWidget* WidgetOf(HWND hwnd) {
    WindowImpl* impl = ImplOf(hwnd);
    return impl ? impl->widget.data() : nullptr;
}

namespace {

// The window of the nearest widget at or above `widget` that one of our windows owns;
// with `withinTopLevel` the search ends at the widget's own top-level widget.
HWND OwningHandle(const QWidget* widget, bool withinTopLevel) {
    // The first link whose impl_ is still set decides. A widget inside a control, such as a
    // viewport, therefore resolves to the control's window, and a cut link is passed over on the
    // way up.
    for (; widget; widget = widget->parentWidget()) {
        if (const auto* link = dynamic_cast<const BridgeLink*>(widget); link && link->impl_) {
            return link->impl_->owner.GetSafeHwnd();
        }
        // The link test comes first, so a top-level widget that is itself ours is still found
        // before the search stops.
        if (withinTopLevel && widget->isWindow()) break;
    }
    return 0;
}

}  // namespace

HWND HandleOfWidget(const QWidget* widget) { return OwningHandle(widget, false); }

HWND HandleInTopLevel(const QWidget* widget) { return OwningHandle(widget, true); }

// Only the message SendTranslated is waiting for counts, and only one level below the depth it was
// sent from. The same message sent again from inside the window procedure runs deeper and leaves
// reachedDefault alone.
void WindowImpl::NoteDefault(UINT message) {
    if (dispatchDepth == translatedDepth && message == translatedMessage) reachedDefault = true;
}

// The three translation fields are saved and restored around the dispatch. An event delivered
// while a window procedure runs can then track its own message without losing the outer one's.
std::optional<bool> WindowImpl::SendTranslated(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const int savedDepth = translatedDepth;
    const UINT savedMessage = translatedMessage;
    const bool savedReached = reachedDefault;
    translatedDepth = dispatchDepth + 1;
    translatedMessage = message;
    reachedDefault = false;
    const std::weak_ptr<int> alive = life;
    const LRESULT r = owner.Dispatch(message, wParam, lParam);
    // When the window object died, the fields belong to freed memory, so nothing is restored.
    // Callers treat nullopt as handled.
    if (alive.expired()) return std::nullopt;
    const bool reached = reachedDefault;
    translatedDepth = savedDepth;
    translatedMessage = savedMessage;
    reachedDefault = savedReached;
    if (result) *result = r;
    return reached;
}

// The platform's system move is tried first. The fallback sets manualMove, which TranslateMouse
// then follows. For example, mouse at (500,300) and window at (450,280) give an offset of (50,20),
// so a move to (520,310) puts the window at (470,290).
void WindowImpl::StartMove() {
    QWidget* top = widget ? widget->window() : nullptr;
    if (!top) return;
    if (top->windowHandle() && top->windowHandle()->startSystemMove()) return;
    // No window manager to do it: follow the mouse until the button is released.
    manualMove = true;
    manualMoveOffset = lastMouseGlobal - top->pos();
}

void WindowImpl::SyncGeometryFromWidget() {
    // Geometry equal to the last one seen sends nothing, so a change we made ourselves and
    // recorded is not reported twice.
    if (!widget || widget->geometry() == lastGeometry) return;
    const QRect old = lastGeometry;
    lastGeometry = widget->geometry();
    WINDOWPOS pos{owner.GetSafeHwnd(), 0, lastGeometry.x(), lastGeometry.y(), lastGeometry.width(),
                  lastGeometry.height(), SWP_NOZORDER};
    // Only the part that changed is reported. Old (10,10,200,100) to new (10,10,300,100) gives
    // SWP_NOZORDER|SWP_NOMOVE. The WINDOWPOS lives on this stack frame and is valid only during
    // the dispatch.
    if (old.topLeft() == lastGeometry.topLeft()) pos.flags |= SWP_NOMOVE;
    if (old.size() == lastGeometry.size()) pos.flags |= SWP_NOSIZE;
    owner.Dispatch(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void WindowImpl::ApplyWidgetFlags() {
    QWidget* w = widget;
    if (!w) return;
    // Child windows stay plain widgets inside their parent; every flag below applies only to
    // top-level windows.
    Qt::WindowFlags flags = Qt::Widget;
    if (!(style & WS_CHILD)) {
        // A dialog frame with an owner is a dialog to the window manager and to the
        // desktop's tools; the owner-less main window stays a normal window.
        flags = (style & DS_MODALFRAME) && parent ? Qt::Dialog : Qt::Window;
        // WS_CAPTION is two bits, border and dialog frame. A window keeps its system frame only
        // with both set.
        if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
        if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        if (exStyle & WS_EX_TRANSPARENT) flags |= Qt::WindowTransparentForInput;
        if (exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
        // A window that takes neither input nor activation (a shadow) has nothing for a
        // window manager to manage; unmanaged, it can be stacked right below its owner.
        if ((exStyle & (WS_EX_TRANSPARENT | WS_EX_NOACTIVATE)) == (WS_EX_TRANSPARENT | WS_EX_NOACTIVATE)) {
            flags |= Qt::X11BypassWindowManagerHint;
        }
    }
    // setWindowFlags hides the widget, so flags are replaced only when they differ, and a visible
    // widget is shown again.
    if (w->windowFlags() != flags) {
        const bool visible = w->isVisible();
        w->setWindowFlags(flags);
        if (visible) w->show();
    }
    w->setAttribute(Qt::WA_TranslucentBackground, (exStyle & WS_EX_LAYERED) != 0);
    w->setAttribute(Qt::WA_TransparentForMouseEvents, (exStyle & WS_EX_TRANSPARENT) != 0);
    w->setMouseTracking(true);
    // Native controls keep their own focus policy. Otherwise tab stops and top-level windows take
    // focus by Tab and click, and other children only by click.
    if (!native) w->setFocusPolicy((style & WS_TABSTOP) || !(style & WS_CHILD) ? Qt::StrongFocus : Qt::ClickFocus);
}

// Returns true when handled, false to let Qt pass the event on to the parent widget
// (HTTRANSPARENT), or nullopt to let the Qt class handle it.
std::optional<bool> WindowImpl::TranslateMouse(QMouseEvent* event, QPoint local) {
    const QPoint global = event->globalPosition().toPoint();
    lastMouseGlobal = global;
    const HWND self = owner.GetSafeHwnd();

    UINT message = WM_MOUSEMOVE;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Any button but the right one is reported with the left-button messages.
        message = event->button() == Qt::RightButton ? WM_RBUTTONDOWN : WM_LBUTTONDOWN;
        break;
    case QEvent::MouseButtonRelease:
        message = event->button() == Qt::RightButton ? WM_RBUTTONUP : WM_LBUTTONUP;
        break;
    case QEvent::MouseButtonDblClick:
        // A left double click becomes WM_LBUTTONDBLCLK only for classes with CS_DBLCLKS. Otherwise
        // it arrives as a second button-down; a right double click always does.
        message = event->button() == Qt::RightButton ? WM_RBUTTONDOWN
                  : (classStyle & CS_DBLCLKS)         ? WM_LBUTTONDBLCLK
                                                      : WM_LBUTTONDOWN;
        break;
    default:
        break;
    }
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    // Accepted early so Qt does not pass the event to the parent. Only the HTTRANSPARENT case
    // below ignores it again.
    event->accept();
    if (message == WM_MOUSEMOVE) NoteMouseForHover(local, keys);

    // While moving by hand, mouse events drive the move and none reach the window procedure.
    // Releasing the left button ends it.
    if (manualMove) {
        QWidget* top = widget->window();
        if (message == WM_MOUSEMOVE) top->move(global - manualMoveOffset);
        if (message == WM_LBUTTONUP) manualMove = false;
        return true;
    }

    const HWND capture = GetCapture();
    // Another window holds the capture: the message goes to that window, in its client
    // coordinates, and this one gets nothing.
    if (capture && capture != self) {
        if (Window* target = LookupWindow(capture)) {
            const Point p = target->ScreenToClient({global.x(), global.y()});
            target->SendMessage(message, keys, MAKELPARAM(p.x, p.y));
        }
        return true;
    }

    const std::weak_ptr<int> alive = life;
    // When this window holds the capture, hit testing and cursor messages are skipped and
    // everything is a client message.
    if (capture != self) {
        const LRESULT hit = owner.Dispatch(WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
        if (alive.expired()) return true;
        // A transparent hit lets the widget below get the event, as a click through a Windows
        // HTTRANSPARENT area would.
        if (hit == HTTRANSPARENT) {
            event->ignore();
            return false;
        }
        SetCursorTarget(widget);
        // lParam carries the hit code in the low word and the mouse message in the high word.
        owner.Dispatch(WM_SETCURSOR, self, MAKELPARAM(static_cast<int>(hit), static_cast<int>(message)));
        if (alive.expired()) return true;
        // A left press on the caption becomes WM_NCLBUTTONDOWN instead of a client message.
        if (hit == HTCAPTION && message == WM_LBUTTONDOWN) {
            owner.Dispatch(WM_NCLBUTTONDOWN, static_cast<WPARAM>(HTCAPTION), MAKELPARAM(global.x(), global.y()));
            return true;
        }
        // Other non-client hits, such as borders, end here without a client message.
        if (hit != HTCLIENT) return true;
    }
    const auto reached = SendTranslated(message, keys, MAKELPARAM(local.x(), local.y()));
    if (!reached) return true;
    // Reaching default processing hands the event to the Qt class; otherwise, or when the window
    // died, it counts as handled.
    return *reached ? std::nullopt : std::optional<bool>(true);
}

void WindowImpl::NoteMouseForHover(QPoint local, WPARAM keys) {
    // The button state is stored on every move, so WM_MOUSEHOVER reports the latest one.
    hoverKeys = keys;
    // Windows' hover rectangle: 4 × 4 pixels around where the mouse came to rest.
    constexpr int kHoverHalfBox = 2;
    const QPoint moved = local - hoverAnchor;
    // While a hover is timed, moves within 2 pixels each way of the anchor leave the timer
    // running. With the anchor at (100,50), a move to (102,48) changes nothing, but (103,50) moves
    // the anchor and restarts the timer.
    if (hoverTimer && std::abs(moved.x()) <= kHoverHalfBox && std::abs(moved.y()) <= kHoverHalfBox) return;
    // The anchor follows the mouse even while no hover is tracked.
    hoverAnchor = local;
    if (!trackHover || !widget) return;
    if (hoverTimer) widget->killTimer(hoverTimer);
    hoverTimer = widget->startTimer(hoverMilliseconds);
}

void WindowImpl::StopHover() {
    // Tracking ends as well as the timer, so each hover request yields at most one WM_MOUSEHOVER.
    trackHover = false;
    if (hoverTimer && widget) widget->killTimer(hoverTimer);
    hoverTimer = 0;
}

void WindowImpl::WindowManagerStateChange(bool minimized) {
    const std::weak_ptr<int> alive = life;
    owner.Dispatch(WM_SYSCOMMAND, minimized ? SC_MINIMIZE : SC_RESTORE, 0);
    // There is nothing to undo when the window died, has no widget or is hidden.
    if (alive.expired() || !widget || !(style & WS_VISIBLE)) return;
    // WS_MINIMIZE as the window procedure left it is compared with what the window manager did.
    const bool kept = (style & WS_MINIMIZE) != 0;
    if (kept == minimized) return;
    // The window procedure refused the change: back to the state the window keeps.
    if (kept) widget->showMinimized();
    else widget->showNormal();
}

std::optional<bool> WindowImpl::TranslateWheel(QWheelEvent* event) {
    const QPoint global = event->globalPosition().toPoint();
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    const int delta = event->angleDelta().y();
    // The wParam's low word holds the key bits and its high word the vertical angle delta, where
    // one notch is usually 120. The lParam is in screen coordinates, as WM_MOUSEWHEEL uses.
    const auto reached = SendTranslated(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<unsigned>(keys), static_cast<unsigned>(delta)),
                                        MAKELPARAM(global.x(), global.y()));
    if (!reached) return true;
    return *reached ? std::nullopt : std::optional<bool>(true);
}

std::optional<bool> WindowImpl::Paint(QPaintEvent* event) {
    QPainter painter(widget);
    DC dc(DCTarget{&painter, widget->size()});
    // Erasing is skipped only when the invalid area was added without erase and no erase was
    // requested since. Both flags are cleared for the next paint.
    const bool erase = eraseRequested || !invalidatedWithoutErase;
    eraseRequested = invalidatedWithoutErase = false;
    // These fields exist only during this call, so PaintDC constructed in the WM_PAINT handler
    // picks up this DC, rectangle and erase flag.
    paintDC = &dc;
    paintRect = Rect::FromSize(event->rect().x(), event->rect().y(), event->rect().width(), event->rect().height());
    paintErase = erase;
    QWidget* target = widget;
    // A widget can have only one active QPainter, so the painter is ended before the Qt class
    // paints and begun again afterwards.
    paintBase = [this, &painter, event, target] {
        if (!native || !baseEvent) return;
        painter.end();
        baseEvent(event);
        painter.begin(target);
    };
    const std::weak_ptr<int> alive = life;
    // Non-native windows draw their frame first, under the client painting. Native controls get
    // WM_NCPAINT after it, below.
    if (!native) owner.Dispatch(WM_NCPAINT, 1, 0);
    if (!alive.expired() && erase) owner.Dispatch(WM_ERASEBKGND, dc.ToWParam(), 0);
    if (!alive.expired()) SendTranslated(WM_PAINT, 0, 0);
    if (!alive.expired() && native) {
        // The clip is the whole widget minus the hole, so the frame painting cannot cover the
        // control's own content.
        QRegion frame(widget->rect());
        const Rect& hole = nonClientHole;
        if (!hole.IsEmpty()) frame -= QRect(hole.left, hole.top, hole.Width(), hole.Height());
        dc.Internal().visible = frame;
        // SaveDC and RestoreDC keep the frame painting's DC changes from reaching later users of
        // the DC.
        const int saved = dc.SaveDC();
        owner.Dispatch(WM_NCPAINT, 1, 0);
        if (!alive.expired()) {
            dc.RestoreDC(saved);
            dc.Internal().visible.reset();
        }
    }
    // A destroyed window's fields are left untouched. Otherwise the paint state is cleared, so
    // PaintDC outside painting falls back to a scratch DC.
    if (alive.expired()) return true;
    paintDC = nullptr;
    paintBase = nullptr;
    return true;
}

std::optional<bool> WindowImpl::Translate(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        return TranslateMouse(me, me->position().toPoint());
    }
    case QEvent::Wheel:
        return TranslateWheel(static_cast<QWheelEvent*>(event));
    case QEvent::Enter:
        // Entering only records the state; the Qt class still handles the event.
        mouseInside = true;
        return std::nullopt;
    case QEvent::Leave:
        mouseInside = false;
        StopHover();
        if (trackLeave) {
            // Cleared before sending, so each tracking request gets one WM_MOUSELEAVE even if the
            // window procedure causes another Leave.
            trackLeave = false;
            if (!SendTranslated(WM_MOUSELEAVE, 0, 0)) return true;
        }
        return std::nullopt;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // lParam 1 is a repeat count of one. A key without a virtual-key code is still sent, with
        // code 0.
        const auto down = SendTranslated(WM_KEYDOWN, VirtualKey(ke->key()), 1);
        if (!down) return true;
        bool reached = *down;
        for (const char32_t c : ke->text().toUcs4()) {
            // Control characters are dropped, except carriage return, backspace, tab and escape,
            // which also arrive as WM_CHAR.
            if (c < 0x20 && c != '\r' && c != '\b' && c != '\t' && c != 0x1B) continue;
            const auto ch = SendTranslated(WM_CHAR, c, 1);
            if (!ch) return true;
            // The Qt class gets the key only if WM_KEYDOWN and every WM_CHAR reached default
            // processing. A handled character alone makes the whole key handled.
            reached = reached && *ch;
        }
        if (reached) return std::nullopt;
        ke->accept();
        return true;
    }
    case QEvent::KeyRelease: {
        const auto up = SendTranslated(WM_KEYUP, VirtualKey(static_cast<QKeyEvent*>(event)->key()), 1);
        if (!up) return true;
        return *up ? std::nullopt : std::optional<bool>(true);
    }
    case QEvent::FocusIn:
        if (!SendTranslated(WM_SETFOCUS, 0, 0)) return true;
        return std::nullopt;
    case QEvent::FocusOut:
        // wParam is the window gaining focus, or 0 when that widget is not ours.
        if (!SendTranslated(WM_KILLFOCUS, HandleOfWidget(QApplication::focusWidget()), 0)) return true;
        return std::nullopt;
    case QEvent::Timer: {
        const int qtId = static_cast<QTimerEvent*>(event)->timerId();
        if (qtId == hoverTimer) {
            const QPoint at = hoverAnchor;
            // StopHover clears the timer before the message is sent, so a new hover can be
            // requested from inside the handler.
            StopHover();
            SendTranslated(WM_MOUSEHOVER, hoverKeys, MAKELPARAM(at.x(), at.y()));
            return true;
        }
        // Timers are keyed by our id, so the Qt id is found by a linear search. An unknown Qt
        // timer passes to the Qt class.
        for (const auto& [id, timer] : timers) {
            if (timer == qtId) {
                SendTranslated(WM_TIMER, id, 0);
                return true;
            }
        }
        return std::nullopt;
    }
    case QEvent::Close:
        // The window decides: default processing of WM_CLOSE destroys it.
        event->ignore();
        SendTranslated(WM_CLOSE, 0, 0);
        return true;
    case QEvent::Paint:
        return Paint(static_cast<QPaintEvent*>(event));
    case QEvent::Move:
    case QEvent::Resize:
        SyncGeometryFromWidget();
        return std::nullopt;
    case QEvent::WindowStateChange: {
        // Our own ShowWindow changes the style first; a difference is the window manager's.
        const bool minimized = widget->isMinimized();
        if (minimized != ((style & WS_MINIMIZE) != 0)) WindowManagerStateChange(minimized);
        return std::nullopt;
    }
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        NoteActivationChange();
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The filter is parented to the part, so it is deleted with it. control_ becomes null if the
// control goes first.
ViewportFilter::ViewportFilter(QWidget* control, QWidget* part) : QObject(part), control_(control) {
    part->installEventFilter(this);
    part->setMouseTracking(true);
}

bool ViewportFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* link = dynamic_cast<BridgeLink*>(control_.data());
    // Without a live link, the part handles its own events.
    if (!link || !link->impl_) return false;
    auto* part = static_cast<QWidget*>(watched);
    std::optional<bool> r;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        // The position is mapped into the control's coordinates, so the messages look as if the
        // control itself received them.
        r = link->impl_->TranslateMouse(me, part->mapTo(control_, me->position().toPoint()));
        break;
    }
    case QEvent::Wheel:
        r = link->impl_->TranslateWheel(static_cast<QWheelEvent*>(event));
        break;
    default:
        return false;
    }
    // nullopt, meaning default processing, becomes false, so the part's own handling runs.
    return r.value_or(false);
}

}  // namespace plat::detail

namespace plat {

PaintDC::PaintDC(HWND hwnd) {
    detail::WindowImpl* impl = detail::ImplOf(hwnd);
    // Only during Paint does this reuse the painting DC with its rectangle and erase flag.
    if (impl && impl->paintDC) {
        dc_ = impl->paintDC;
        rcPaint = impl->paintRect;
        fErase = impl->paintErase;
    } else {
        // Outside painting, a 1×1 scratch bitmap lets drawing calls succeed without reaching the
        // screen.
        scratchBitmap_ = std::make_unique<Bitmap>(1, 1);
        scratch_ = std::make_unique<DC>(*scratchBitmap_);
        dc_ = scratch_.get();
    }
    // Saved before the window's font is selected, so the destructor's RestoreDC also undoes the
    // font.
    saved_ = dc_->SaveDC();
    if (impl) dc_->SelectFont(impl->font);
}

// Restoring keeps what the handler selected from carrying over into the rest of Paint's DC use.
PaintDC::~PaintDC() { dc_->RestoreDC(saved_); }

}  // namespace plat
