#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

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

struct UserVar {
    std::string name;
    std::string value;
    std::string description;
};

// What the lines starting with "@" say about a macro.
struct MacroHeader {
    std::string id;
    std::string name;
    std::string description;
    Hotkey begin;
    Hotkey pause;
    Hotkey stop;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int speed = 100;    // percent; delays last 100 / speed as long
    int repeat = 1;     // runs of the whole body per start; 0 = until stopped
    std::vector<UserVar> vars;
};

enum class Op { Log, Tip, Delay, Beep, Key, KeyDown, KeyUp, Move, Click, Set, Repeat };

// One command. Arguments keep their "$name" references; they are filled in when the
// command runs, because user variables may change between runs and during a run.
struct Statement {
    Op op = Op::Log;
    int line = 0;
    std::vector<std::string> args;
    std::vector<Statement> body;  // the commands inside a repeat
};

// A parsed macro: its header and its commands.
struct CMacroScript {
    MacroHeader header;
    std::vector<Statement> body;
};

constexpr std::size_t kMaxMacroText = 1 << 20;
constexpr int kMaxRepeatDepth = 16;

// Parses macro text. Errors read "line N: what is wrong".
plat::Result<CMacroScript> ParseMacro(std::string_view text);

using VarValues = std::map<std::string, std::string>;

// Replaces "$name" and "${name}" by the variable's value and "$$" by "$". A reference to an
// unknown variable is an error.
plat::Result<std::string> Substitute(std::string_view text, const VarValues& vars);

}  // namespace Morvane
