#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Xlib's Display, without Xlib's macros in every file that includes this.
struct _XDisplay;

// Driving a program's windows from outside, as a person at the screen would: finding them,
// clicking and typing through the XTest extension, and taking pictures of what they show.
namespace xdrive {

using WindowId = unsigned long;

struct Box {
    int x = 0, y = 0, width = 0, height = 0;  // on the screen
};

struct WindowInfo {
    WindowId id = 0;
    std::string name;   // _NET_WM_NAME, else WM_NAME
    std::string kind;   // the instance part of WM_CLASS
    int pid = 0;        // _NET_WM_PID, 0 when unset
    bool viewable = false;
    bool overrideRedirect = false;  // a menu, tooltip or shadow, which no window manager handles
    std::string type;  // the first of _NET_WM_WINDOW_TYPE without its prefix: "NORMAL", "DIALOG", "UTILITY", ...
    Box box;
};

// A connection to an X display; Open() is empty when the display cannot be reached.
class Display {
public:
    static std::optional<Display> Open(const std::string& name = {});
    ~Display();
    Display(Display&& other) noexcept;
    Display& operator=(Display&& other) noexcept;
    Display(const Display&) = delete;

    _XDisplay* Get() const { return display_; }
    bool HasXTest() const;

    // The top-level windows of process `pid` (as its _NET_WM_PID says), found at any depth
    // below the root so that a window manager's frames do not hide them.
    std::vector<WindowInfo> WindowsOf(int pid) const;
    std::vector<WindowInfo> Children(WindowId parent) const;
    // Every window below `parent`, depth first.
    std::vector<WindowInfo> Descendants(WindowId parent) const;
    std::optional<WindowInfo> Describe(WindowId window) const;
    // The first viewable top-level window of `pid` whose name is `name` (any when empty),
    // waited for until `timeout`.
    std::optional<WindowInfo> WaitForWindow(int pid, const std::string& name, std::chrono::milliseconds timeout) const;

    void Click(int x, int y, unsigned button = 1) const;
    void MovePointer(int x, int y) const;
    // Presses and releases the key of an X keysym name ("Return", "Escape", "F9").
    bool Key(const std::string& keysymName) const;
    void Focus(WindowId window) const;

    // What the screen shows inside `box`, as rows of RGBA bytes.
    std::vector<std::uint8_t> Capture(const Box& box) const;
    Box Screen() const;

private:
    explicit Display(_XDisplay* display) : display_(display) {}
    _XDisplay* display_ = nullptr;
};

// Writes RGBA rows as a PNG file; false when it cannot be written.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);

}  // namespace xdrive
