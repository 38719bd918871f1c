#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "plat/ui/Types.h"

namespace plat {
class ToolTip;
}

// The standard tooltip of one control window. The first text creates the tooltip and adds
// the window as its tool; later texts only replace the text.
class ControlToolTip {
public:
    // `style`: the tooltip's TTS_ bits (buttons tip always, labels only in the active window).
    explicit ControlToolTip(std::uint32_t style);
    ~ControlToolTip();
    ControlToolTip(const ControlToolTip&) = delete;
    ControlToolTip& operator=(const ControlToolTip&) = delete;

    // False when the tooltip could not be made for `tool`.
    bool SetText(plat::HWND tool, std::string_view text);

private:
    std::uint32_t style_;
    std::unique_ptr<plat::ToolTip> tip_;
};
