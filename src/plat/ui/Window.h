#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "plat/ui/Messages.h"
#include "plat/ui/Types.h"

namespace plat {

class Font;
class Region;
namespace detail {
struct WindowImpl;
}

enum class CursorId { Arrow, Hand, IBeam, SizeAll };

// A window procedure that sits in front of the window's own procedure (subclassing). It
// calls `next` for whatever it wants the previous procedure to see.
using SubclassProc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, const std::function<LRESULT(UINT, WPARAM, LPARAM)>& next)>;

struct CreateParams {
    std::string text;
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    Rect rect;  // in the parent's client coordinates; screen coordinates for top-level windows
    HWND parent = 0;
    int id = 0;
    std::uint32_t classStyle = 0;  // CS_ bits
};

// A window: a handle from the process table, a window procedure fed with Win32 messages,
// and a Qt widget underneath. The object may exist without its window (before Create and
// after DestroyWindow), as the program's window classes expect.
class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Create(const CreateParams& params);
    bool DestroyWindow();
    HWND GetSafeHwnd() const { return hwnd_; }

    static Window* FromHandle(HWND hwnd);
    // Whether the handle names a live window; safe from any thread.
    static bool IsWindow(HWND hwnd);

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    bool PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Puts `proc` in front of the current procedure chain.
    void Subclass(SubclassProc proc);

    // Tree and identity.
    HWND GetParent() const;
    HWND GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int id);
    std::uint32_t GetStyle() const;
    std::uint32_t GetExStyle() const;
    // Changes the style bits between WM_STYLECHANGING and WM_STYLECHANGED (wParam GWL_STYLE
    // or GWL_EXSTYLE, lParam a STYLESTRUCT); false when nothing changes. WS_VISIBLE,
    // WS_DISABLED and WS_MINIMIZE follow ShowWindow/EnableWindow only. Non-zero SWP_ flags
    // are applied afterwards with SetWindowPos (SWP_FRAMECHANGED, as MFC does).
    bool ModifyStyle(std::uint32_t remove, std::uint32_t add, UINT swpFlags = 0);
    bool ModifyStyleEx(std::uint32_t remove, std::uint32_t add, UINT swpFlags = 0);
    std::uint32_t GetClassStyle() const;

    // Text and font.
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    void SetFont(const Font* font, bool redraw = true);
    const Font* GetFont() const;

    // State. A window's enabled state is its own, as in Windows: disabling a window does
    // not change how its children look, but no input reaches them while it is disabled
    // (mouse input over a disabled child goes to its parent).
    bool EnableWindow(bool enable);
    bool IsWindowEnabled() const;
    bool ShowWindow(int command);
    bool IsWindowVisible() const;
    bool IsIconic() const;
    void SetForegroundWindow();

    // Geometry.
    Rect GetClientRect() const;
    Rect GetWindowRect() const;        // screen coordinates
    Rect GetRectInParent() const;      // parent's client coordinates
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;
    void MoveWindow(const Rect& rectInParent, bool repaint = true);
    // insertAfter: HWND_TOP, HWND_BOTTOM, or the window to go directly below (a sibling
    // child, or another top-level window: a shadow below its owner).
    bool SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void CenterWindow();

    // Painting.
    void InvalidateRect(const Rect* rect, bool erase = true);
    void UpdateWindow();
    // The region outside which the window is not drawn and not hit; nullptr removes it.
    void SetWindowRgn(const Region* region, bool redraw = true);
    bool GetWindowRgn(Region& out) const;

    // Input.
    HWND SetCapture();
    void TrackMouseLeave();
    // TME_LEAVE: one WM_MOUSELEAVE when the mouse leaves. TME_HOVER: one WM_MOUSEHOVER
    // once the mouse rests hoverTime ms (HOVER_DEFAULT: 400) inside a 4 × 4 pixel box;
    // tracking ends with the message or when the mouse leaves. TME_CANCEL stops them.
    void TrackMouseEvent(std::uint32_t flags, unsigned hoverTime = HOVER_DEFAULT);
    void SetFocus();
    void SetClassCursor(CursorId cursor);
    bool SetTimer(std::uintptr_t id, unsigned milliseconds);
    bool KillTimer(std::uintptr_t id);

    // The X11 window id of this window (made native on first use) when the window system
    // is X11 (Qt's xcb platform, XWayland included); 0 otherwise or without a window.
    // Another process may put its own X windows inside it.
    std::uint32_t NativeWindowId();

    // For the window classes underneath; not for program code.
    detail::WindowImpl& Impl() { return *impl_; }

protected:
    // The window's own procedure (its message map). The base passes everything on.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Default processing; a class overrides it to offer messages to a hook first.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The behaviour of the window class itself (what Windows' class procedure does).
    virtual LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Makes the widget of this window class; plain windows get a plain one.
    virtual void CreateWidget();
    // WM_COMMAND with this window's id and `code` to the parent (control notifications).
    LRESULT NotifyParent(UINT code);
    // Runs once the window has gone (after WM_NCDESTROY), whatever the handlers did.
    virtual void PostNcDestroy() {}

private:
    friend struct detail::WindowImpl;
    friend LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM);
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
    void FinishDestroy();
    bool ChangeStyle(int which, std::uint32_t remove, std::uint32_t add, UINT swpFlags);

    HWND hwnd_ = 0;
    std::unique_ptr<detail::WindowImpl> impl_;
};

// The Win32 free functions over window handles.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queued; in order from any thread; dropped when the window is gone before delivery.
bool PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Ends every message loop of the process (modal loops and the application's).
void PostQuitMessage(int exitCode);
HWND GetCapture();
void ReleaseCapture();
// Whether `hwnd` is a child window below `parent` (at any depth, through child windows).
bool IsChild(HWND parent, HWND hwnd);
HWND GetFocus();
// The top-level window that has the keyboard, 0 when none of ours has it.
HWND GetActiveWindow();
// Sets the cursor shown over the window that the mouse is in.
void SetCursor(CursorId cursor);
CursorId GetCursor();
bool IsWindow(HWND hwnd);

}  // namespace plat
