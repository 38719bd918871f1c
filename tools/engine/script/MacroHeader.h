#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Hotkey.h"
#include "plat/sys/Result.h"

namespace Morvane {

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

using VarValues = std::map<std::string, std::string>;

// Reads the header lines of a macro, one at a time, into its header.
class CHeaderParser {
public:
    // `text` is the line after its "@". Errors lack the line number.
    plat::Status Parse(std::string_view text);

    MacroHeader TakeHeader() { return std::move(header_); }
    // The user variables declared so far, with their values.
    const VarValues& Declared() const { return declared_; }

private:
    plat::Status ParseVar(std::string_view text);

    MacroHeader header_;
    VarValues declared_;
    std::vector<std::string> seen_;
};

}  // namespace Morvane
