#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/sys/Result.h"

// A file the runtime archive put on disk: its path below the folder and its size.
struct UnpackedFile {
    std::string path;
    std::uint64_t size = 0;
};

// Where the runtime's archive lies and how much it may unpack to.
struct RuntimeArchivePlace {
    int fd = -1;                   // the packed program, open for reading
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t unpackedSize = 0;  // the record's figure: more is refused as damage
};

// Why unpacking stopped: the archive is damaged, or the disk refused what was written.
enum class UnpackFault { kNone, kDamaged, kCannotWrite };

struct UnpackOutcome {
    UnpackFault fault = UnpackFault::kNone;
    std::string reason;
    std::vector<UnpackedFile> files;
};

// Unpacks the runtime archive (a zstd-compressed ustar stream of folders and regular files)
// into `folder`, a new empty folder of ours. Names must be plain relative paths; links,
// devices and names with "..", and more bytes than the record announces, are damage.
UnpackOutcome UnpackRuntimeArchive(const RuntimeArchivePlace& place, const std::string& folder);
