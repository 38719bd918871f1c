#pragma once

#include <cstdint>
#include <string>

namespace plat {

// Our executables carry their version in an ELF note: section ".note.talven.version",
// owner "Talven", type 1, and four 32-bit numbers in the file's byte order (major, minor,
// build, revision). FileVersion reads it back.
inline constexpr const char* kVersionSectionName = ".note.talven.version";
inline constexpr std::uint32_t kVersionNoteType = 1;

struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[8];
    std::uint32_t version[4];
};

// The version of the executable at `path` as "major.minor.build.revision"; empty when the
// file is not an ELF file of this machine's byte order or carries no version note.
std::string FileVersion(const std::string& path);

// The running program's own version, read from the image it was started from.
std::string RunningFileVersion();

}  // namespace plat

// Gives the executable that links this line the version note; use it once per program.
#define TALVEN_FILE_VERSION(major, minor, build, revision)                                         \
    __attribute__((section(".note.talven.version"), used, aligned(4))) const ::plat::VersionNote \
        talvenFileVersionNote {                                                                    \
        7, 16, ::plat::kVersionNoteType, {'T', 'a', 'l', 'v', 'e', 'n', 0, 0},                    \
        {                                                                                          \
            major, minor, build, revision                                                          \
        }                                                                                          \
    }
