#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/ui/Types.h"
#include "skin/SkinValues.h"

namespace plat {
class ToolTip;
}

// The standard tooltip of one control window and its text, which may come before the window
// does (from the skin). The first text shown on the window creates the tooltip and adds the
// window as its tool; later texts only replace the text.
class ControlToolTip {
public:
    // `style`: the tooltip's TTS_ bits (buttons tip always, labels only in the active window).
    explicit ControlToolTip(std::uint32_t style);
    ~ControlToolTip();
    ControlToolTip(const ControlToolTip&) = delete;
    ControlToolTip& operator=(const ControlToolTip&) = delete;

    // The skin's `ToolTipsText`: kept for the window to come; an empty value keeps the text
    // before it.
    skin::Note SetTextValue(std::string_view value);
    // Shows the kept text on the control's new window; nothing without a text.
    void Attach(plat::HWND tool);
    // Replaces the text, on the window at once when `tool` is one.
    void SetText(plat::HWND tool, std::string_view text);

private:
    void Show(plat::HWND tool);

    std::uint32_t style_;
    std::string text_;
    std::unique_ptr<plat::ToolTip> tip_;
};
