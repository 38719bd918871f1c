#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "MacroActions.h"
#include "desktop/DesktopTypes.h"

namespace Morvane {

struct HotkeyBinding {
    Hotkey hotkey;
    std::function<void()> action;
    std::string what;  // for log lines: "begin demo"
    bool stopAll = false;
};

// The display the engine types, clicks, looks at and listens for global hotkeys on. Called
// from run threads, several at once.
class IDesktop {
public:
    virtual ~IDesktop() = default;
    virtual void Key(Hotkey key, KeyAction action) = 0;
    virtual void Move(int x, int y) = 0;
    virtual void MoveBy(int dx, int dy) = 0;
    virtual ScreenPoint Pointer() = 0;
    virtual void Button(MouseButton button, ButtonAction action) = 0;
    // steps > 0 turn the wheel away from the user (up), < 0 towards the user (down).
    virtual void Wheel(int steps) = 0;
    // Types any Unicode text into the focused window, whatever the keyboard layout.
    virtual void Type(std::string_view utf8) = 0;
    virtual void Bell() = 0;

    // What the screen shows in `region`, clipped to the screen; empty when nothing is left.
    virtual std::optional<Picture> Capture(ScreenRect region) = 0;

    // The top-level client windows, bottom to top.
    virtual std::vector<WindowInfo> Windows() = 0;
    virtual std::optional<WindowInfo> ActiveWindow() = 0;
    // Raises and focuses the window; false when there is no such window.
    virtual bool Activate(unsigned long windowId) = 0;

    // Takes the CLIPBOARD selection and serves `utf8` while the engine owns it.
    virtual bool SetClipboard(std::string utf8) = 0;
    // The CLIPBOARD selection as UTF-8; empty when nobody serves it (or not in time).
    virtual std::optional<std::string> Clipboard() = 0;

    // Replaces the global hotkeys. Once this returns, actions of the old set are not called
    // any more; the new ones are called on the desktop's own thread and must not call
    // SetHotkeys themselves.
    virtual void SetHotkeys(std::vector<HotkeyBinding> bindings) = 0;
};

}  // namespace Morvane
