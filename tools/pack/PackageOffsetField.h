#pragma once

#include <cstdint>
#include <string>

#include "ElfSection.h"
#include "plat/sys/Result.h"

// The package offset in a talven executable: where its section lies in the file, and the
// value it holds there (0 or less: no package).
struct PackageOffsetField {
    std::uint64_t fileOffset = 0;
    std::int32_t value = 0;
};

plat::Result<PackageOffsetField> ReadPackageOffsetField(const std::string& path);
