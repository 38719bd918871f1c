#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "MacroScript.h"

namespace Morvane {

// What a command line may refer to, and where it tells what it refers to.
struct CommandContext {
    // The user variables declared so far (@var), with their values.
    const VarValues& userVars;
    // A variable read by the command, checked once the whole macro is known; `unknown` is
    // the mistake to report if it never gets a value.
    std::function<void(const std::string& name, const std::string& unknown)> usesVariable;
};

// Parses one command (its first word `word`, the rest `rest`): every command but the block
// keywords end, else and sub, whose structure the macro parser keeps. Errors lack the line.
plat::Result<Statement> ParseCommand(std::string_view word, std::string_view rest, const CommandContext& context);

// "letters, digits and '_', not starting with a digit, at most 64".
bool IsVarName(std::string_view name);

}  // namespace Morvane
