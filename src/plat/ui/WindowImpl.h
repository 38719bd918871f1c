#pragma once

// Private to the window layer: the Qt side of a window.

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plat/ui/Region.h"
#include "plat/ui/Window.h"

namespace plat {
class Bitmap;
class DC;
}

namespace plat::detail {

struct WindowImpl {
    explicit WindowImpl(Window& w) : owner(w) {}

    Window& owner;
    QPointer<QWidget> widget;
    // The Qt class's own handling of an event, for default processing of native controls.
    std::function<bool(QEvent*)> baseEvent;
    bool native = false;  // the widget is a Qt control whose own behaviour is the default

    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::uint32_t classStyle = 0;
    int id = 0;
    HWND parent = 0;
    std::string text;
    std::string wholeWindowTip;  // the text of a tooltip on the whole window: its name when it has no text
    bool keyboardCues = false;   // top-level windows: a key moved the focus (see KeyboardCuesShown)
    const Font* font = nullptr;
    std::vector<SubclassProc> subclasses;  // the last one runs first
    CursorId classCursor = CursorId::Arrow;
    std::optional<Region> region;
    const Bitmap* icons[2] = {};  // ICON_SMALL, ICON_BIG (WM_SETICON)
    std::map<std::uintptr_t, int> timers;  // our id -> Qt timer id

    // Translation state: which message made from the current Qt event reached default
    // processing, so that the event is handed to the Qt class only then.
    int dispatchDepth = 0;
    int translatedDepth = -1;
    UINT translatedMessage = 0;
    bool reachedDefault = false;

    // Painting.
    bool eraseRequested = false;
    bool invalidatedWithoutErase = false;
    DC* paintDC = nullptr;
    Rect paintRect;
    bool paintErase = false;
    std::function<void()> paintBase;  // runs the Qt class's painting in the middle of WM_PAINT
    // A Qt control paints its whole widget, so its WM_NCPAINT comes after that painting,
    // on everything but this part (an edit's format rectangle), as a frame around it.
    Rect nonClientHole;

    // Mouse.
    bool mouseInside = false;
    bool trackLeave = false;
    bool trackHover = false;
    int hoverMilliseconds = 400;
    int hoverTimer = 0;  // Qt timer id while a hover is timed
    QPoint hoverAnchor;  // where the mouse came to rest, client coordinates
    WPARAM hoverKeys = 0;
    bool manualMove = false;  // moving the window by hand when the system cannot
    QPoint manualMoveOffset;
    QPoint lastMouseGlobal;

    bool destroying = false;
    QRect lastGeometry;  // what we last set, to tell the window manager's changes apart
    // Expires with the window object, so event code can tell whether it is still there.
    std::shared_ptr<int> life = std::make_shared<int>(0);
    // The context of the Qt signal connections made for this window: they end with the
    // window object, even while its widget waits to be deleted.
    QObject connections;

    // Sends a message made from a Qt event: whether it reached default processing, or
    // nullopt when the window object went away meanwhile.
    std::optional<bool> SendTranslated(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);
    // Translates one Qt event: the value for event() to return, or nullopt to hand the
    // event to the Qt class unchanged.
    std::optional<bool> Translate(QEvent* event);
    // Mouse events of a widget inside the control (a scroll area's viewport).
    std::optional<bool> TranslateMouse(class QMouseEvent* event, QPoint local);
    std::optional<bool> TranslateWheel(class QWheelEvent* event);
    std::optional<bool> Paint(class QPaintEvent* event);
    // Called by the generic class procedure for every message it receives.
    void NoteDefault(UINT message);

    void ApplyWidgetFlags();
    void StartMove();
    void SyncGeometryFromWidget();
    // Starts or restarts the hover time after the mouse moved to `local`.
    void NoteMouseForHover(QPoint local, WPARAM keys);
    void StopHover();
    // The window manager minimised or restored the window: WM_SYSCOMMAND first, so the
    // window procedure decides; a refused change is undone.
    void WindowManagerStateChange(bool minimized);
};

WindowImpl* ImplOf(HWND hwnd);
QWidget* WidgetOf(HWND hwnd);
HWND HandleOfWidget(const QWidget* widget);  // the window a widget belongs to, or 0
// The same without leaving the widget's own top-level widget: 0 for the widgets of a Qt
// window that is not ours (a message box, a combo box's list).
HWND HandleInTopLevel(const QWidget* widget);
// Whether the window (or, for a child, any window above it up to its top-level window) is
// disabled, so that no input reaches it.
bool InputBlocked(HWND hwnd);
// Sends the activation messages when the active window of ours changed (Qt told a window).
void NoteActivationChange();
// Installs the process-wide filter that keeps input from disabled windows and gives
// dialogs their keys.
void InstallInputFilter();
// Describes our windows to Qt's accessibility (WM_GETACCESSIBLE).
void InstallAccessibility();
// The virtual-key code of a Qt key, 0 when there is none.
UINT VirtualKey(int qtKey);
// The widget that SetCursor changes: the one the last mouse event was over.
void SetCursorTarget(QWidget* widget);
// Makes sure a QApplication exists (tests and tools that never make a plat::App).
void EnsureApplication();

// The link from a widget back to its window; cut when the window is destroyed.
struct BridgeLink {
    virtual ~BridgeLink() = default;
    WindowImpl* impl_ = nullptr;
};

// A Qt widget class whose events are turned into the window's messages first.
template <class Base>
class Bridged : public Base, public BridgeLink {
public:
    template <class... Args>
    explicit Bridged(WindowImpl* impl, Args&&... args) : Base(std::forward<Args>(args)...) {
        impl_ = impl;
        impl_->baseEvent = [this](QEvent* e) { return Base::event(e); };
    }

protected:
    bool event(QEvent* e) override {
        if (impl_) {
            if (auto handled = impl_->Translate(e)) return *handled;
        }
        return Base::event(e);
    }
};

// Hands the mouse events of a part inside a control (a scroll area's viewport) to the
// control's window, so that they become its messages too.
class ViewportFilter : public QObject {
public:
    ViewportFilter(QWidget* control, QWidget* part);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> control_;
};

}  // namespace plat::detail
