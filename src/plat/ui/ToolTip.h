#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "plat/ui/Types.h"

namespace plat {

constexpr std::uint32_t TTS_ALWAYSTIP = 0x1;

// Which delay SetDelayTime changes; TTDT_AUTOMATIC sets all three from the initial delay.
constexpr int TTDT_AUTOMATIC = 0;
constexpr int TTDT_RESHOW = 1;
constexpr int TTDT_AUTOPOP = 2;
constexpr int TTDT_INITIAL = 3;

// The standard tooltip control, over the platform's tooltip. A tool is a window, or a
// rectangle of it, with a text. When the mouse has been on a tool for the initial delay,
// its text shows beside the pointer until the auto-pop delay ends, a button is pressed or
// the mouse leaves the tool; moving on to another tool while a tip shows takes only the
// reshow delay. Tools are watched directly (as with TTF_SUBCLASS), so nobody relays mouse
// messages. Without TTS_ALWAYSTIP tips show only while the tool's window is active.
class ToolTip {
public:
    ToolTip();
    ~ToolTip();
    ToolTip(const ToolTip&) = delete;
    ToolTip& operator=(const ToolTip&) = delete;

    // `owner` may be 0. The tooltip is active once created.
    bool Create(HWND owner, std::uint32_t style = 0);
    // A rect (client coordinates of `tool`) limits the tool to that part of the window.
    bool AddTool(HWND tool, std::string_view text, const Rect* rect = nullptr, UINT id = 0);
    void DelTool(HWND tool, UINT id = 0);
    void UpdateTipText(std::string_view text, HWND tool, UINT id = 0);
    std::string GetText(HWND tool, UINT id = 0) const;
    int GetToolCount() const;
    void Activate(bool active);
    // A negative time restores the default of that delay.
    void SetDelayTime(int which, int milliseconds);
    int GetDelayTime(int which) const;
    // Hides the tip that shows now.
    void Pop();

private:
    struct State;
    std::unique_ptr<State> state_;
};

namespace test {
// The text of the tooltip on screen, empty when none shows.
std::string ShownToolTip();
}  // namespace test

}  // namespace plat
