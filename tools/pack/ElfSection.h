#pragma once

#include <cstdint>
#include <string>

#include "plat/sys/Result.h"

// Where a section's bytes lie in an ELF file.
struct ElfSection {
    std::uint64_t fileOffset = 0;
    std::uint64_t size = 0;
};

// Finds the named section of a 64-bit little-endian ELF file; every header field is checked
// against the file's size before it is used.
plat::Result<ElfSection> FindElfSection(const std::string& path, const std::string& name);
