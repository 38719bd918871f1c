#pragma once

#include <string>
#include <vector>

#include "plat/sys/Result.h"

// Zips every file and folder below `folder` (names relative to it, "/" separators, in sorted
// order, Unix permissions and modification times kept) into a new archive at `zipPath`.
// Symbolic links are kept as links when they lead to a place inside `folder` (LinkStaysInside);
// the others are left out with a note.
plat::Status ZipFolder(const std::string& folder, const std::string& zipPath, std::vector<std::string>& notes);
