#pragma once

#include <string>
#include <vector>

#include "archive/ArchiveReader.h"
#include "plat/sys/Result.h"

// Reads every entry of a zip archive to its end (so that damaged data shows) and returns the
// entries' information.
plat::Result<std::vector<ArchiveEntryInfo>> CheckArchive(const std::string& path);
// The same for an archive open in `reader`; `name` says which archive in messages.
plat::Result<std::vector<ArchiveEntryInfo>> CheckArchive(ArchiveReader& reader, const std::string& name);
