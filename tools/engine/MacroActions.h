#pragma once

#include <string>

#include "MacroScript.h"

namespace Morvane {

enum class KeyAction { Press, Down, Up };
enum class MouseButton { Left = 1, Middle = 2, Right = 3 };
enum class ButtonAction { Click, Double, Down, Up };

// What a running macro does outside the engine. Called from run threads, several at once.
class IMacroActions {
public:
    virtual ~IMacroActions() = default;
    virtual void Log(const std::string& macroName, const std::string& text) = 0;
    // A short text for the host's taskbar tip.
    virtual void Tip(const std::string& text) = 0;
    virtual void Beep() = 0;
    virtual void Key(Hotkey key, KeyAction action) = 0;
    virtual void Move(int x, int y) = 0;
    virtual void Click(MouseButton button) = 0;
};

}  // namespace Morvane
