#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MacroScript.h"
#include "desktop/DesktopTypes.h"
#include "plat/sys/Result.h"

namespace Morvane {

enum class KeyAction { Press, Down, Up };
enum class MouseButton { Left = 1, Middle = 2, Right = 3 };
enum class ButtonAction { Click, Double, Down, Up };

// What a running macro does outside the engine. Called from run threads, several at once.
// What needs the display fails with a reason the run ends with when there is none; keys,
// clicks, moves and typing are written to the log instead.
class IMacroActions {
public:
    virtual ~IMacroActions() = default;
    virtual void Log(const std::string& macroName, const std::string& text) = 0;
    // A short text for the host's taskbar tip.
    virtual void Tip(const std::string& text) = 0;
    virtual void Beep() = 0;
    virtual void Key(Hotkey key, KeyAction action) = 0;
    virtual void Move(int x, int y) = 0;
    virtual void MoveBy(int dx, int dy) = 0;
    virtual void Button(MouseButton button, ButtonAction action) = 0;
    // steps > 0 turn the wheel away from the user (up), < 0 towards the user (down).
    virtual void Wheel(int steps) = 0;
    // Any Unicode text, into the focused window.
    virtual void Type(const std::string& utf8) = 0;
    virtual plat::Result<ScreenPoint> Pointer() = 0;

    // 0xRRGGBB of the pixel at (x, y).
    virtual plat::Result<std::uint32_t> Pixel(int x, int y) = 0;
    // The first pixel of `region` (row by row) within `tolerance` of `rgb` in each of red,
    // green and blue; nullopt when there is none. Screen coordinates.
    virtual plat::Result<std::optional<ScreenPoint>> FindColor(ScreenRect region, std::uint32_t rgb, int tolerance) = 0;
    // Where the picture `file` of the plug-in folder shows in `region`: its top left corner.
    virtual plat::Result<std::optional<ScreenPoint>> FindImage(const std::string& file, ScreenRect region,
                                                               int tolerance) = 0;

    virtual plat::Result<std::vector<WindowInfo>> Windows() = 0;
    virtual plat::Result<std::optional<WindowInfo>> ActiveWindow() = 0;
    // False when the window is gone.
    virtual plat::Result<bool> Activate(unsigned long windowId) = 0;

    virtual plat::Status SetClipboard(const std::string& utf8) = 0;
    // Empty when nobody serves the clipboard.
    virtual plat::Result<std::string> Clipboard() = 0;
};

}  // namespace Morvane
