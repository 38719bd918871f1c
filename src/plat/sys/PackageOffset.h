#pragma once

#include <cstdint>

namespace plat {

// The name of the ELF section that holds the package offset; talven-pack patches it.
inline constexpr const char* kPackageSectionName = ".talven.pkg";

// Where the package appended to the running executable starts, or 0 or less when the
// executable carries none.
std::int32_t PackageOffset();

}  // namespace plat
