#pragma once

#include <functional>
#include <string>
#include <vector>

#include "MacroActions.h"

namespace Morvane {

struct HotkeyBinding {
    Hotkey hotkey;
    std::function<void()> action;
    std::string what;  // for log lines: "begin demo"
    bool stopAll = false;
};

// The display the engine types, clicks and listens for global hotkeys on.
class IDesktop {
public:
    virtual ~IDesktop() = default;
    virtual void Key(Hotkey key, KeyAction action) = 0;
    virtual void Move(int x, int y) = 0;
    virtual void Click(MouseButton button) = 0;
    virtual void Bell() = 0;
    // Replaces the global hotkeys. Once this returns, actions of the old set are not called
    // any more; the new ones are called on the desktop's own thread and must not call
    // SetHotkeys themselves.
    virtual void SetHotkeys(std::vector<HotkeyBinding> bindings) = 0;
};

}  // namespace Morvane
