#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/sys/Result.h"

// Zips the files below `folder` (names relative to it with "/" separators, in sorted order)
// into an archive held in memory. Folders whose files add up to more than `maxBytes` are
// refused rather than read.
plat::Result<std::vector<std::uint8_t>> ZipFolderInMemory(const std::string& folder, std::uintmax_t maxBytes);
