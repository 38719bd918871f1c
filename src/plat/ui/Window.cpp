/*
 * Implements Window over a Qt widget. Create registers a handle, builds the widget through
 * CreateWidget and sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE before it applies the
 * disabled and visible bits. Every message goes through Dispatch, which runs the subclass
 * procedures newest first and ends in WindowProc, then DefWindowProc, then ClassProc, where the
 * default behaviour lives. The style bits kept in the impl record visibility, enablement and
 * minimised state, and ShowWindow and EnableWindow keep them and the widget in step. Destruction
 * has two phases: WM_DESTROY goes down the tree parent first, then FinishDestroy sends
 * WM_NCDESTROY children first, unregisters each handle and defers deletion of the widget. Mouse
 * capture is one file-wide handle.
 */
#include "plat/ui/Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "plat/ui/Accessibility.h"
#include "plat/ui/BitmapImpl.h"
#include "plat/ui/FontImpl.h"
#include "plat/ui/WindowImpl.h"
#include "plat/ui/WindowTable.h"
#include "plat/ui/X11Window.h"

namespace plat {

using detail::WindowImpl;

namespace {

// The one window holding mouse capture, 0 for none; SetCapture, ReleaseCapture and FinishDestroy
// read and write it without a lock.
HWND captureHwnd = 0;

// Each run covers pixels [left, right) of row y and becomes a rectangle one pixel high; their
// union is the mask.
QRegion ToQRegion(const Region& region) {
    QRegion out;
    for (const auto& run : region.Runs()) out += QRect(run.left, run.y, run.right - run.left, 1);
    return out;
}

// Built from width and height rather than QRect::right(), which is inclusive: QRect(0, 0, 10, 5)
// becomes {0, 0, 10, 5}.
Rect FromQRect(const QRect& r) { return Rect::FromSize(r.x(), r.y(), r.width(), r.height()); }

}  // namespace

// An impl exists from construction on, so getters and Impl() work before Create.
Window::Window() : impl_(std::make_unique<WindowImpl>(*this)) {}

Window::~Window() {
    // An object released while its parent is being destroyed finishes its own part.
    if (hwnd_) impl_->destroying ? FinishDestroy() : static_cast<void>(DestroyWindow());
}

// A handle that is not in the table yields nullptr; IsWindow relies on that.
Window* Window::FromHandle(HWND hwnd) { return detail::LookupWindow(hwnd); }
bool Window::IsWindow(HWND hwnd) { return detail::LookupWindow(hwnd) != nullptr; }
bool IsWindow(HWND hwnd) { return Window::IsWindow(hwnd); }

namespace {

// A top-level window without a sizing border tells the window manager its one size: tiling
// or maximising would otherwise stretch it around content that stays where it is.
void PlaceWidget(QWidget& widget, const QRect& rect, std::uint32_t style) {
    if (widget.isWindow() && !(style & WS_THICKFRAME)) widget.setFixedSize(rect.size());
    widget.setGeometry(rect);
}

}  // namespace

// The bridged widget is given the impl pointer; FinishDestroy clears it through BridgeLink.
void Window::CreateWidget() { impl_->widget = new detail::Bridged<QWidget>(impl_.get()); }

bool Window::Create(const CreateParams& params) {
    // Fails if this object already has a window, or if a parent handle is given that names no live
    // window.
    if (hwnd_) return false;
    detail::EnsureApplication();
    Window* parent = params.parent ? FromHandle(params.parent) : nullptr;
    if (params.parent && !parent) return false;

    // A fresh impl replaces the old one, so timers, region and subclass procedures from before
    // Create are dropped.
    impl_ = std::make_unique<WindowImpl>(*this);
    // The state bits are stripped so that the EnableWindow and ShowWindow calls at the end see a
    // change and send their messages. If WS_DISABLED were kept, EnableWindow(false) would return
    // early.
    impl_->style = params.style & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE);
    impl_->exStyle = params.exStyle;
    impl_->classStyle = params.classStyle;
    impl_->id = params.id;
    impl_->parent = params.parent;
    impl_->text = params.text;
    CreateWidget();
    QWidget* widget = impl_->widget;
    // An overriding CreateWidget may leave no widget; this fails before any handle is registered.
    if (!widget) return false;
    if (parent) widget->setParent(parent->impl_->widget);
    impl_->ApplyWidgetFlags();
    // Negative width or height is clamped to 0.
    PlaceWidget(*widget, QRect(params.rect.left, params.rect.top, std::max(0, params.rect.Width()),
                               std::max(0, params.rect.Height())),
                impl_->style);
    impl_->lastGeometry = widget->geometry();
    // Only top-level windows get a title.
    if (!(params.style & WS_CHILD)) widget->setWindowTitle(QString::fromStdString(params.text));

    // The handle is registered before WM_NCCREATE so handlers can use it and FromHandle finds the
    // object.
    hwnd_ = detail::RegisterWindow(this);
    // The CREATESTRUCT carries the caller's style, state bits included, not the stripped one.
    CREATESTRUCT cs{impl_->text.c_str(), params.style, params.exStyle, params.rect, params.parent, params.id, nullptr};
    // A zero reply aborts creation. The hwnd_ check catches a handler that destroyed the window
    // itself.
    if (!Dispatch(WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !hwnd_) {
        if (hwnd_) DestroyWindow();
        return false;
    }
    // As in Win32, -1 from WM_CREATE aborts creation.
    if (Dispatch(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !hwnd_) {
        if (hwnd_) DestroyWindow();
        return false;
    }
    const Rect client = GetClientRect();
    // Handlers get a first size and position before the window is shown.
    Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.Width(), client.Height()));
    const Rect inParent = GetRectInParent();
    Dispatch(WM_MOVE, 0, MAKELPARAM(inParent.left, inParent.top));
    if (!hwnd_) return false;
    if (params.style & WS_DISABLED) EnableWindow(false);
    if (params.style & WS_VISIBLE) ShowWindow(SW_SHOW);
    // The show and enable handlers may destroy the window, hence the final check.
    return hwnd_ != 0;
}

namespace {

// The flag is set before WM_DESTROY, so DestroyWindow inside a handler returns false and the
// destructor takes its FinishDestroy path. The parent sees WM_DESTROY before its children. The
// children are listed after the message, so changes made by its handler count.
void SendDestroy(Window& window) {
    window.Impl().destroying = true;
    window.SendMessage(WM_DESTROY);
    for (HWND child : detail::ChildrenOf(window.GetSafeHwnd())) {
        if (Window* w = Window::FromHandle(child)) SendDestroy(*w);
    }
}

}  // namespace

bool Window::DestroyWindow() {
    // Returns false without a window or while destruction is already running. Capture is released
    // first so WM_CAPTURECHANGED reaches a window that is still live.
    if (!hwnd_ || impl_->destroying) return false;
    if (captureHwnd == hwnd_) ReleaseCapture();
    SendDestroy(*this);
    FinishDestroy();
    return true;
}

void Window::FinishDestroy() {
    // Children finish first, so WM_NCDESTROY goes bottom-up, the opposite order to WM_DESTROY.
    for (HWND child : detail::ChildrenOf(hwnd_)) {
        if (Window* w = FromHandle(child)) w->FinishDestroy();
    }
    Dispatch(WM_NCDESTROY, 0, 0);
    // Capture taken during destruction is cleared without WM_CAPTURECHANGED.
    if (captureHwnd == hwnd_) captureHwnd = 0;
    // From here FromHandle on the old handle returns nullptr.
    detail::UnregisterWindow(hwnd_);
    hwnd_ = 0;
    if (QWidget* widget = impl_->widget) {
        for (const auto& [id, qtId] : impl_->timers) widget->killTimer(qtId);
        // The widget lives on until deleteLater runs; clearing its back-pointer stops it from
        // reaching this impl.
        if (auto* link = dynamic_cast<detail::BridgeLink*>(widget)) link->impl_ = nullptr;
        widget->hide();
        // Deletion is deferred to the event loop, so a destroy started inside the widget's own
        // event handling does not delete the widget under itself.
        widget->deleteLater();
    }
    impl_->timers.clear();
    impl_->widget = nullptr;
    impl_->baseEvent = nullptr;
    impl_->destroying = false;
    // This is the last step; nothing after it touches the object.
    PostNcDestroy();
}

LRESULT Window::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // A window without a handle answers 0 to everything.
    if (!hwnd_) return 0;
    WindowImpl& impl = *impl_;
    ++impl.dispatchDepth;
    // The chain is copied so that Subclass called during dispatch does not change the chain that
    // is running.
    const auto procs = impl.subclasses;
    const HWND hwnd = hwnd_;
    // step(i) runs procs[i - 1] with a next that calls step(i - 1), and step(0) is WindowProc.
    // With procs [A, B], B runs first, its next reaches A, and A's next reaches WindowProc. A
    // procedure that never calls next ends the chain.
    std::function<LRESULT(std::size_t, UINT, WPARAM, LPARAM)> step = [&](std::size_t i, UINT m, WPARAM w,
                                                                          LPARAM l) -> LRESULT {
        if (i == 0) return WindowProc(m, w, l);
        const std::function<LRESULT(UINT, WPARAM, LPARAM)> next = [&step, i](UINT m2, WPARAM w2, LPARAM l2) {
            return step(i - 1, m2, w2, l2);
        };
        // Procedures get the handle captured on entry, even if a handler destroys the window.
        return procs[i - 1](hwnd, m, w, l, next);
    };
    const LRESULT result = step(procs.size(), message, wParam, lParam);
    --impl.dispatchDepth;
    return result;
}

// Appended at the end, which Dispatch runs first, so the newest procedure sees messages first.
void Window::Subclass(SubclassProc proc) { impl_->subclasses.push_back(std::move(proc)); }

LRESULT Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(message, wParam, lParam);
}

LRESULT Window::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return ClassProc(message, wParam, lParam);
}

LRESULT Window::ClassProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Records that this message reached default processing.
    impl_->NoteDefault(message);
    switch (message) {
    case WM_NCCREATE:
        return 1;
    case WM_CLOSE:
        // By default, closing a window destroys it.
        DestroyWindow();
        return 0;
    case WM_SETTEXT: {
        const std::string before = impl_->text;
        // A null lParam sets empty text. Accessibility hears of it only when the text actually
        // changed.
        impl_->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (impl_->text != before) NotifyAccessible(hwnd_, AccessibleChange::Name);
        if (impl_->widget && !(impl_->style & WS_CHILD)) {
            impl_->widget->setWindowTitle(QString::fromStdString(impl_->text));
        }
        return 1;
    }
    case WM_GETTEXT: {
        // A zero-size buffer or a null pointer copies nothing, not even the terminator.
        if (wParam == 0 || !lParam) return 0;
        // Cut at a character boundary so the buffer never ends in half a UTF-8 sequence.
        std::size_t n = std::min<std::size_t>(impl_->text.size(), wParam - 1);
        while (n > 0 && n < impl_->text.size() && (static_cast<unsigned char>(impl_->text[n]) & 0xC0) == 0x80) --n;
        // The text "aé" has bytes 61 C3 A9. With wParam 3, n = min(2, 2) = 2; byte A9 is a
        // continuation byte, so n becomes 1 and "a" is copied, returning 1.
        std::memcpy(reinterpret_cast<char*>(lParam), impl_->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        // The length is in bytes, excluding the terminator.
        return static_cast<LRESULT>(impl_->text.size());
    case WM_SETFONT:
        // Only the pointer is kept.
        impl_->font = reinterpret_cast<const Font*>(wParam);
        if (impl_->widget) {
            impl_->widget->setFont(QtFont(impl_->font));
            // The low word of lParam is the redraw flag, as SetFont packs it.
            if (LOWORD(lParam)) impl_->widget->update();
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(impl_->font);
    case WM_SETICON: {
        // Any wParam other than ICON_BIG is treated as ICON_SMALL.
        const WPARAM kind = wParam == ICON_BIG ? ICON_BIG : ICON_SMALL;
        const Bitmap* previous = std::exchange(impl_->icons[kind], reinterpret_cast<const Bitmap*>(lParam));
        if (impl_->widget && !(impl_->style & WS_CHILD)) {
            QIcon icon;
            // Both kinds go into one QIcon; null and empty bitmaps are skipped.
            for (const Bitmap* each : impl_->icons) {
                if (each && !each->IsNull()) icon.addPixmap(QPixmap::fromImage(detail::ImageView(*each).copy()));
            }
            impl_->widget->setWindowIcon(icon);
        }
        // Returns the previous icon of the same kind.
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(impl_->icons[wParam == ICON_BIG ? ICON_BIG : ICON_SMALL]);
    case WM_NCHITTEST:
        // By default the whole window counts as client area.
        return HTCLIENT;
    case WM_NCACTIVATE:
        return 1;  // the change of activation may go ahead
    case WM_SETCURSOR:
        // A child asks its parent first, and a non-zero reply from the parent ends the search, as
        // in Win32.
        if ((impl_->style & WS_CHILD) && impl_->parent &&
            plat::SendMessage(impl_->parent, WM_SETCURSOR, wParam, lParam)) {
            return 1;
        }
        // The class cursor is set only over the client area.
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(impl_->classCursor);
            return 1;
        }
        return 0;
    case WM_NCLBUTTONDOWN:
        // A press on the caption starts a move of the window.
        if (wParam == static_cast<WPARAM>(HTCAPTION)) impl_->StartMove();
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // Turns the change into WM_MOVE and WM_SIZE. SetWindowPos adds SWP_NOMOVE and SWP_NOSIZE
        // for what did not change, so these go out only on real changes.
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!pos) return 0;
        if (!(pos->flags & SWP_NOMOVE)) {
            const Rect r = GetRectInParent();
            SendMessage(WM_MOVE, 0, MAKELPARAM(r.left, r.top));
        }
        if (!(pos->flags & SWP_NOSIZE)) {
            const Rect c = GetClientRect();
            SendMessage(WM_SIZE, IsIconic() ? SIZE_MINIMIZED : SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
        }
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing with the SC_ values.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            ShowWindow(SW_MINIMIZE);
            break;
        case SC_RESTORE:
            ShowWindow(SW_RESTORE);
            break;
        case SC_CLOSE:
            SendMessage(WM_CLOSE);
            break;
        }
        return 0;
    case WM_PAINT:
        if (impl_->paintBase) impl_->paintBase();
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel bubbles up through non-Qt child windows; Qt controls do not pass it on.
        if ((impl_->style & WS_CHILD) && impl_->parent && !impl_->native) {
            return plat::SendMessage(impl_->parent, message, wParam, lParam);
        }
        return 0;
    // Notifications go back to the control that sent them, as reflected messages.
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
        // lParam is the sending control. Zero or this window's own handle is not reflected, which
        // keeps a window from sending to itself. WM_COMMAND from control 7 goes to 7 as OCM_BASE +
        // WM_COMMAND.
        if (lParam && static_cast<HWND>(lParam) != hwnd_) {
            return plat::SendMessage(static_cast<HWND>(lParam), OCM_BASE + message, wParam, lParam);
        }
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header && header->hwndFrom != hwnd_) return plat::SendMessage(header->hwndFrom, OCM_NOTIFY, wParam, lParam);
        return 0;
    }
    case WM_DRAWITEM: {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item && item->hwndItem != hwnd_) return plat::SendMessage(item->hwndItem, OCM_DRAWITEM, wParam, lParam);
        return 0;
    }
    case WM_MEASUREITEM: {
        const auto* item = reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
        // MEASUREITEMSTRUCT names no handle, so the control is found by its CtlID among this
        // window's children.
        const HWND control = item ? GetDlgItem(static_cast<int>(item->CtlID)) : 0;
        return control ? plat::SendMessage(control, OCM_MEASUREITEM, wParam, lParam) : 0;
    }
    default:
        return 0;
    }
}

LRESULT Window::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::SendMessage(hwnd_, message, wParam, lParam);
}

bool Window::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return plat::PostMessage(hwnd_, message, wParam, lParam);
}

LRESULT Window::NotifyParent(UINT code) {
    // The low word of wParam is this window's id, the high word is the code, and lParam is this
    // window's handle.
    return plat::SendMessage(impl_->parent, WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(impl_->id), code),
                             static_cast<LPARAM>(hwnd_));
}

// Returns 0 once destroyed, though the impl still holds the parent.
HWND Window::GetParent() const { return hwnd_ ? impl_->parent : 0; }

HWND Window::GetDlgItem(int id) const {
    // Only children with WS_CHILD are matched; with duplicate ids the first listed wins.
    for (HWND child : detail::ChildrenOf(hwnd_)) {
        Window* w = FromHandle(child);
        if (w && (w->impl_->style & WS_CHILD) && w->impl_->id == id) return child;
    }
    return 0;
}

int Window::GetDlgCtrlID() const { return impl_->id; }
void Window::SetDlgCtrlID(int id) { impl_->id = id; }
std::uint32_t Window::GetStyle() const { return impl_->style; }
std::uint32_t Window::GetExStyle() const { return impl_->exStyle; }
std::uint32_t Window::GetClassStyle() const { return impl_->classStyle; }

bool Window::ChangeStyle(int which, std::uint32_t remove, std::uint32_t add, UINT swpFlags) {
    if (!hwnd_) return false;
    // The state bits follow ShowWindow and EnableWindow only.
    const std::uint32_t kept = which == GWL_STYLE ? WS_VISIBLE | WS_DISABLED | WS_MINIMIZE : 0;
    std::uint32_t& style = which == GWL_STYLE ? impl_->style : impl_->exStyle;
    // With style WS_VISIBLE | WS_CAPTION, removing both and adding nothing gives WS_VISIBLE,
    // because the visible bit is kept.
    STYLESTRUCT change{style, (style & kept) | (((style & ~remove) | add) & ~kept)};
    // No change means no messages and a false result.
    if (change.styleNew == change.styleOld) return false;
    Dispatch(WM_STYLECHANGING, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&change));
    if (!hwnd_) return false;
    // A WM_STYLECHANGING handler may edit styleNew, but the state bits are forced back to their
    // old values.
    change.styleNew = (change.styleOld & kept) | (change.styleNew & ~kept);
    style = change.styleNew;
    // Widget flags are reapplied for any extended-style change, or when WS_CHILD, WS_POPUP or
    // WS_CAPTION flips.
    if (which == GWL_EXSTYLE || ((change.styleOld ^ change.styleNew) & (WS_CHILD | WS_POPUP | WS_CAPTION))) {
        impl_->ApplyWidgetFlags();
    }
    Dispatch(WM_STYLECHANGED, static_cast<WPARAM>(which), reinterpret_cast<LPARAM>(&change));
    if (swpFlags && hwnd_) SetWindowPos(0, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return true;
}

bool Window::ModifyStyle(std::uint32_t remove, std::uint32_t add, UINT swpFlags) {
    return ChangeStyle(GWL_STYLE, remove, add, swpFlags);
}

bool Window::ModifyStyleEx(std::uint32_t remove, std::uint32_t add, UINT swpFlags) {
    return ChangeStyle(GWL_EXSTYLE, remove, add, swpFlags);
}

void Window::SetWindowText(std::string_view text) {
    // The view may lack a terminator, so a NUL-terminated copy is sent.
    const std::string copy(text);
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

std::string Window::GetWindowText() const {
    // Going through messages lets subclass procedures supply the text. The buffer holds length + 1
    // bytes for the terminator.
    const LRESULT length = plat::SendMessage(hwnd_, WM_GETTEXTLENGTH);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const LRESULT copied = plat::SendMessage(hwnd_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    // The reply is clamped to [0, length], so a handler that reports too much or a negative count
    // cannot size the string beyond what was read.
    text.resize(static_cast<std::size_t>(std::clamp<LRESULT>(copied, 0, length)));
    return text;
}

void Window::SetFont(const Font* font, bool redraw) {
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw ? 1 : 0, 0));
}

const Font* Window::GetFont() const { return impl_->font; }

bool Window::EnableWindow(bool enable) {
    const bool wasDisabled = impl_->style & WS_DISABLED;
    // Returns whether the window was disabled before. A change happens only when wasDisabled
    // equals enable; enabling an enabled window returns false at once.
    if (!hwnd_ || wasDisabled != enable) return wasDisabled;
    if (!enable) {
        // WM_CANCELMODE goes out before the bit changes, and its handler may destroy the window.
        Dispatch(WM_CANCELMODE, 0, 0);
        if (!hwnd_) return wasDisabled;
    }
    impl_->style = enable ? impl_->style & ~WS_DISABLED : impl_->style | WS_DISABLED;
    // Qt would grey every widget below a disabled one: only a Qt control's own state is
    // given to Qt. Input to disabled windows is kept away by the input filter.
    if (impl_->widget && impl_->native) impl_->widget->setEnabled(enable);
    if (!enable) {
        // A disabled window loses focus, and capture held by it or any window below it is
        // released.
        if (GetFocus() == hwnd_ && impl_->widget) impl_->widget->clearFocus();
        const HWND capture = GetCapture();
        if (capture == hwnd_ || IsChild(hwnd_, capture)) ReleaseCapture();
    }
    Dispatch(WM_ENABLE, enable ? 1 : 0, 0);
    return wasDisabled;
}

bool Window::IsWindowEnabled() const { return hwnd_ && !(impl_->style & WS_DISABLED); }

bool Window::ShowWindow(int command) {
    if (!hwnd_) return false;
    QWidget* widget = impl_->widget;
    const bool wasVisible = impl_->style & WS_VISIBLE;
    const bool wasIconic = impl_->style & WS_MINIMIZE;
    switch (command) {
    case SW_HIDE:
        // Hiding returns whether the window was visible; a hidden window gets no message.
        if (!wasVisible) return false;
        Dispatch(WM_SHOWWINDOW, 0, 0);
        if (!hwnd_) return true;
        impl_->style &= ~WS_VISIBLE;
        widget->hide();
        return true;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!wasVisible) Dispatch(WM_SHOWWINDOW, 1, 0);
        if (!hwnd_) return wasVisible;
        impl_->style |= WS_VISIBLE | WS_MINIMIZE;
        widget->showMinimized();
        // WM_SIZE with SIZE_MINIMIZED goes out only on the transition into the minimised state.
        if (!wasIconic) Dispatch(WM_SIZE, SIZE_MINIMIZED, 0);
        return wasVisible;
    default: {
        if (!wasVisible) Dispatch(WM_SHOWWINDOW, 1, 0);
        if (!hwnd_) return wasVisible;
        impl_->style |= WS_VISIBLE;
        // Only SW_SHOWNORMAL and SW_RESTORE undo minimising; other show commands leave a minimised
        // window minimised.
        const bool restore = wasIconic && (command == SW_SHOWNORMAL || command == SW_RESTORE);
        widget->setAttribute(Qt::WA_ShowWithoutActivating,
                             command == SW_SHOWNA || command == SW_SHOWNOACTIVATE ||
                                 (impl_->exStyle & WS_EX_NOACTIVATE));
        if (restore) {
            impl_->style &= ~WS_MINIMIZE;
            widget->showNormal();
            const Rect c = GetClientRect();
            Dispatch(WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.Width(), c.Height()));
        } else if (!wasIconic || !widget->isVisible()) {
            widget->show();
        }
        return wasVisible;
    }
    }
}

bool Window::IsWindowVisible() const {
    // Walks up through child windows to the first top-level one. Every window on the way must be
    // live and have WS_VISIBLE. A parent handle that names no live window ends the walk with
    // false.
    for (const Window* w = this; w; w = FromHandle(w->impl_->parent)) {
        if (!w->hwnd_ || !(w->impl_->style & WS_VISIBLE)) return false;
        if (!(w->impl_->style & WS_CHILD)) return true;
    }
    return false;
}

bool Window::IsIconic() const { return hwnd_ && (impl_->style & WS_MINIMIZE); }

void Window::SetForegroundWindow() {
    if (!impl_->widget) return;
    // The offscreen platform has no stacking of its own and says so on every raise.
    if (detail::HasWindowStacking()) impl_->widget->raise();
    impl_->widget->activateWindow();
}

Rect Window::GetClientRect() const {
    if (!impl_->widget) return {};
    // The client rect is the widget's full size with origin 0, 0.
    return {0, 0, impl_->widget->width(), impl_->widget->height()};
}

Rect Window::GetWindowRect() const {
    if (!impl_->widget) return {};
    const QPoint origin = impl_->widget->mapToGlobal(QPoint(0, 0));
    return Rect::FromSize(origin.x(), origin.y(), impl_->widget->width(), impl_->widget->height());
}

Rect Window::GetRectInParent() const {
    if (!impl_->widget) return {};
    // A top-level window reports screen coordinates, and a child its geometry in the parent.
    if (impl_->widget->isWindow()) return GetWindowRect();
    return FromQRect(impl_->widget->geometry());
}

Point Window::ClientToScreen(Point p) const {
    if (!impl_->widget) return p;
    const QPoint g = impl_->widget->mapToGlobal(QPoint(p.x, p.y));
    return {g.x(), g.y()};
}

Point Window::ScreenToClient(Point p) const {
    if (!impl_->widget) return p;
    const QPoint l = impl_->widget->mapFromGlobal(QPoint(p.x, p.y));
    return {l.x(), l.y()};
}

void Window::MoveWindow(const Rect& rect, bool repaint) {
    SetWindowPos(0, rect.left, rect.top, rect.Width(), rect.Height(), SWP_NOZORDER | (repaint ? 0 : SWP_NOREDRAW));
}

bool Window::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!hwnd_) return false;
    WINDOWPOS pos{hwnd_, insertAfter, x, y, cx, cy, flags};
    // A WM_WINDOWPOSCHANGING handler may edit pos, so its fields are read afterwards.
    Dispatch(WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!hwnd_) return false;
    QWidget* widget = impl_->widget;
    const QRect old = widget->geometry();
    QRect target = old;
    if (!(pos.flags & SWP_NOMOVE)) target.moveTo(pos.x, pos.y);
    // Negative sizes become 0.
    if (!(pos.flags & SWP_NOSIZE)) target.setSize(QSize(std::max(0, pos.cx), std::max(0, pos.cy)));
    // Moved and sized compare against the real geometry, not the flags.
    const bool moved = target.topLeft() != old.topLeft();
    const bool sized = target.size() != old.size();
    if (moved || sized) {
        impl_->lastGeometry = target;
        PlaceWidget(*widget, target, impl_->style);
    }
    if (!(pos.flags & SWP_NOZORDER)) {
        const bool topLevel = widget->isWindow();
        if (topLevel && !detail::HasWindowStacking()) {
            // Nothing to stack on this platform.
        } else if (pos.insertAfter == HWND_TOP) {
            widget->raise();
        } else if (pos.insertAfter == HWND_BOTTOM) {
            widget->lower();
        } else if (QWidget* above = detail::WidgetOf(pos.insertAfter)) {
            if (topLevel) detail::StackBelow(widget, above);
            else widget->stackUnder(above);
        }
    }
    // With both flags set, the hide runs last and wins.
    if (pos.flags & SWP_SHOWWINDOW) ShowWindow(SW_SHOWNA);
    if (pos.flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    if (!hwnd_) return true;
    WINDOWPOS done = pos;
    // Reports as unchanged whatever did not change, so WM_WINDOWPOSCHANGED sends WM_MOVE or
    // WM_SIZE only for real changes.
    if (!moved) done.flags |= SWP_NOMOVE;
    if (!sized) done.flags |= SWP_NOSIZE;
    Dispatch(WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    return true;
}

void Window::CenterWindow() {
    if (!impl_->widget) return;
    QRect area;
    // An owned top-level window centres on its owner's screen rect, a child on its parent's client
    // rect, and any other window on the primary screen's available area.
    Window* owner = FromHandle(impl_->parent);
    if (owner && !(impl_->style & WS_CHILD)) {
        const Rect r = owner->GetWindowRect();
        area = QRect(r.left, r.top, r.Width(), r.Height());
    } else if (impl_->style & WS_CHILD) {
        area = impl_->widget->parentWidget() ? impl_->widget->parentWidget()->rect() : QRect();
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    const Rect r = GetRectInParent();
    // For an area of 800 × 600 at 0, 0, QRect::center() is (399, 299), so a 200 × 100 window goes
    // to (299, 249).
    SetWindowPos(0, area.center().x() - r.Width() / 2, area.center().y() - r.Height() / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Window::InvalidateRect(const Rect* rect, bool erase) {
    if (!impl_->widget) return;
    // Whether an erase was asked for is recorded for the painting code; a null rect updates the
    // whole widget.
    if (erase) impl_->eraseRequested = true;
    else impl_->invalidatedWithoutErase = true;
    if (rect) impl_->widget->update(rect->left, rect->top, rect->Width(), rect->Height());
    else impl_->widget->update();
}

void Window::UpdateWindow() {
    // Paints at once, and only when visible.
    if (impl_->widget && impl_->widget->isVisible()) impl_->widget->repaint();
}

void Window::SetWindowRgn(const Region* region, bool redraw) {
    if (!impl_->widget) return;
    if (region) {
        // The region is kept for GetWindowRgn as well as applied as the widget's mask.
        impl_->region = *region;
        impl_->widget->setMask(ToQRegion(*region));
    } else {
        impl_->region.reset();
        impl_->widget->clearMask();
    }
    if (redraw) impl_->widget->update();
}

bool Window::GetWindowRgn(Region& out) const {
    // Without a region, out is left untouched.
    if (!impl_->region) return false;
    out = *impl_->region;
    return true;
}

HWND Window::SetCapture() {
    // Only records the new holder; the previous holder, which is returned, gets no message.
    const HWND previous = captureHwnd;
    captureHwnd = hwnd_;
    return previous;
}

void Window::TrackMouseLeave() { TrackMouseEvent(TME_LEAVE); }

void Window::TrackMouseEvent(std::uint32_t flags, unsigned hoverTime) {
    if (flags & TME_CANCEL) {
        if (flags & TME_LEAVE) impl_->trackLeave = false;
        if (flags & TME_HOVER) impl_->StopHover();
        return;
    }
    if (flags & TME_LEAVE) impl_->trackLeave = true;
    if (flags & TME_HOVER) {
        constexpr int kDefaultHover = 400;
        // HOVER_DEFAULT means 400 ms. Other values are clamped to [1, 0x7FFFFFFF], so 0 becomes 1
        // ms.
        impl_->hoverMilliseconds = hoverTime == HOVER_DEFAULT ? kDefaultHover : static_cast<int>(std::clamp(hoverTime, 1u, 0x7FFFFFFFu));
        impl_->trackHover = true;
        // If the mouse is already inside, hover timing restarts from the last recorded position
        // and keys.
        if (impl_->mouseInside) impl_->NoteMouseForHover(impl_->hoverAnchor, impl_->hoverKeys);
    }
}

std::uint32_t Window::NativeWindowId() { return impl_->widget ? detail::X11WindowId(impl_->widget) : 0; }

void Window::SetFocus() {
    if (impl_->widget) impl_->widget->setFocus(Qt::OtherFocusReason);
}

void Window::SetClassCursor(CursorId cursor) { impl_->classCursor = cursor; }

bool Window::SetTimer(std::uintptr_t id, unsigned milliseconds) {
    if (!impl_->widget) return false;
    // Setting an id that is already running replaces its timer. A period of 0 ms becomes 1.
    KillTimer(id);
    const int qtId = impl_->widget->startTimer(static_cast<int>(std::max(1u, milliseconds)));
    // Qt's startTimer returns 0 on failure.
    if (qtId == 0) return false;
    impl_->timers[id] = qtId;
    return true;
}

bool Window::KillTimer(std::uintptr_t id) {
    const auto it = impl_->timers.find(id);
    // An unknown id returns false.
    if (it == impl_->timers.end()) return false;
    if (impl_->widget) impl_->widget->killTimer(it->second);
    impl_->timers.erase(it);
    return true;
}

HWND GetCapture() { return captureHwnd; }

bool IsChild(HWND parent, HWND hwnd) {
    // The walk goes up only through WS_CHILD windows, so an owned popup is not a child of its
    // owner. A parent of 0 never matches.
    for (Window* w = Window::FromHandle(hwnd); w && (w->GetStyle() & WS_CHILD);) {
        const HWND up = w->GetParent();
        if (up == parent) return parent != 0;
        w = Window::FromHandle(up);
    }
    return false;
}

void ReleaseCapture() {
    // Capture is cleared before WM_CAPTURECHANGED, so its handler sees GetCapture() return 0;
    // nothing is sent when there was no capture.
    const HWND old = std::exchange(captureHwnd, 0);
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
}

// Focus and activation come from Qt's own state, mapped back to our handles.
HWND GetFocus() { return detail::HandleOfWidget(QApplication::focusWidget()); }
HWND GetActiveWindow() { return detail::HandleOfWidget(QApplication::activeWindow()); }

}  // namespace plat
