#pragma once

#include <cstdint>
#include <string_view>

#include "plat/sys/Result.h"

namespace Morvane {

// A hotkey as the host sends it: a virtual-key code and the HOTKEYF_* modifier bits.
struct Hotkey {
    std::uint16_t key = 0;
    std::uint16_t modifiers = 0;

    bool Empty() const { return key == 0; }
    std::uint32_t Packed() const { return key | static_cast<std::uint32_t>(modifiers) << 16; }
    static Hotkey FromPacked(std::uint32_t value)
    {
        return {static_cast<std::uint16_t>(value & 0xFFFF), static_cast<std::uint16_t>(value >> 16)};
    }
    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

// "Ctrl+Shift+F10", "A", "Num +": modifiers first, each followed by "+", then one key name
// of the key-name table or a single letter or digit. Names match ignoring case.
plat::Result<Hotkey> ParseHotkey(std::string_view text);

}  // namespace Morvane
