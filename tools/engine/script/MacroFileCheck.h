#pragma once

#include <string>
#include <vector>

namespace Morvane {

// The mistakes of a macro file, plain or encoded, each "FILE: line N: what"; a file that
// cannot be read or decoded is one mistake. None when the macro is right.
std::vector<std::string> CheckMacroFile(const std::string& path);

}  // namespace Morvane
