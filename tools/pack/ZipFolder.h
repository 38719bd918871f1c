#pragma once

#include <string>

#include "plat/sys/Result.h"

// Zips every file and folder below `folder` (names relative to it, "/" separators, in sorted
// order, Unix permissions and modification times kept) into a new archive at `zipPath`.
plat::Status ZipFolder(const std::string& folder, const std::string& zipPath);
