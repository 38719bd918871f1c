#pragma once

#include <cstdint>
#include <span>
#include <string>

// Whether the file at `path` already holds what an archive entry would write there, so that
// unpacking can leave it alone: a regular file (not a link) of `size` bytes with the
// permission bits `requiredPermissions`, whose first bytes are `head` (the entry's first
// bytes as written, perhaps rewritten) and whose content, with those bytes read as
// `originalHead` (the entry's own), has the entry's CRC-32.
bool HoldsEntryAlready(const std::string& path, std::uint64_t size, std::uint32_t crc,
                       std::span<const std::uint8_t> originalHead, std::span<const std::uint8_t> head,
                       unsigned requiredPermissions);
