#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "plat/sys/Result.h"

// A zip archive written into memory, entry by entry (deflated, not encrypted).
class MemoryZip {
public:
    MemoryZip();
    ~MemoryZip();
    MemoryZip(const MemoryZip&) = delete;
    MemoryZip& operator=(const MemoryZip&) = delete;

    plat::Status Add(const std::string& name, std::span<const std::uint8_t> bytes);
    // The archive's bytes; nothing can be added after.
    plat::Result<std::vector<std::uint8_t>> Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Zips the files below `folder` (names relative to it with "/" separators, in sorted order)
// into an archive held in memory. Folders whose files add up to more than `maxBytes` are
// refused rather than read.
plat::Result<std::vector<std::uint8_t>> ZipFolderInMemory(const std::string& folder, std::uintmax_t maxBytes);
