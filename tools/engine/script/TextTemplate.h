#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "plat/sys/Result.h"

namespace Morvane {

// "$name" or "${name}" at text[dollar]: the name, and where the reference ends.
struct VarReference {
    std::string name;
    std::size_t end = 0;
};
plat::Result<VarReference> ReadVarReference(std::string_view text, std::size_t dollar);

// A variable's value as text, or nullopt when there is no such variable (or it has none yet).
using VarLookup = std::function<plat::Result<std::string>(const std::string& name)>;

// Replaces "$name" and "${name}" by the variable's value and "$$" by "$". A reference to an
// unknown variable is an error, as is a result longer than kMaxTextValue.
plat::Result<std::string> Substitute(std::string_view text, const VarLookup& lookup);
plat::Result<std::string> Substitute(std::string_view text, const std::map<std::string, std::string>& vars);

}  // namespace Morvane
