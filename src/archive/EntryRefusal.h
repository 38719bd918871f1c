#pragma once

#include <string>

#include "archive/ArchiveEntryInfo.h"

// Why the reader cannot unpack an entry of a package archive (read without a password), said
// for the archive's maker with what to do about it, to follow "entry NAME is ": "compressed
// with bzip2 (method 12), which cannot be unpacked; make the archive with Deflate or Store".
// Empty when it can.
std::string PackageEntryRefusal(const ArchiveEntryInfo& info);

// The entry's name for messages: bytes of a name that could not be decoded as \xNN.
std::string PrintableEntryName(const ArchiveEntryInfo& info);
