#pragma once

#include <string>
#include <vector>

#include "archive/ArchiveReader.h"
#include "plat/sys/Result.h"

// Reads every entry of a zip archive to its end (so that damaged data shows) and returns the
// entries' information.
plat::Result<std::vector<ArchiveEntryInfo>> CheckArchive(const std::string& path);
