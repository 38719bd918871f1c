#pragma once

#include <string>
#include <vector>

#include "archive/ArchiveReader.h"
#include "plat/sys/Result.h"

struct CheckedEntry {
    ArchiveEntryInfo info;
    std::string linkTarget;  // for a symbolic link
};

// Reads every entry of a package archive to its end (so that damaged data shows) and returns
// the entries. An entry the packed program could not unpack fails the check with the reason
// and what to do, and so does a link that leads outside the folder it is unpacked to.
plat::Result<std::vector<CheckedEntry>> CheckArchive(const std::string& path);
// The same for an archive open in `reader`; `name` says which archive in messages.
plat::Result<std::vector<CheckedEntry>> CheckArchive(ArchiveReader& reader, const std::string& name);
