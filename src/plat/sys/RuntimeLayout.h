#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a self-contained packed program carries and how its parts find each other: the
// start-up program at the file's head, the runtime behind it (the host, every library it and
// the engine load, the loader, Qt's X11 plug-in, fonts), unpacked once per content into the
// user's cache, and the package after that.
namespace plat::runtime {

// The start-up program's record of the runtime it carries, in a section of its own that the
// image builder fills in.
inline constexpr const char* kSectionName = ".talven.rt";
inline constexpr char kRecordMark[8] = {'T', 'L', 'V', 'R', 'T', '0', '1', '\0'};
inline constexpr std::size_t kKeyLength = 16;

struct ImageRecord {
    char mark[8];
    std::uint64_t offset;        // where the runtime's compressed archive starts in the file
    std::uint64_t size;          // its length
    std::uint64_t unpackedSize;  // the bytes of all its files together
    std::uint64_t fileCount;
    char key[kKeyLength + 1];    // hex digits of the archive's hash, NUL-terminated
    char padding[7];
};
static_assert(sizeof(ImageRecord) == 64);

// Places inside an unpacked runtime.
inline constexpr const char* kLoader = "lib/ld-linux-x86-64.so.2";
inline constexpr const char* kLibraryFolder = "lib";
inline constexpr const char* kHost = "bin/talven";
inline constexpr const char* kPluginFolder = "plugins";
inline constexpr const char* kFontConfig = "fonts/fonts.conf";
inline constexpr const char* kConverterFolder = "gconv";
// Written last, once every file is in place: each file's size and path, then "end <count>".
inline constexpr const char* kManifest = "runtime.list";

// The cache folder below $XDG_CACHE_HOME, and the runtime's name in it.
inline constexpr const char* kCacheFolder = "talven";
inline constexpr const char* kRuntimePrefix = "runtime-";

// What the start-up program tells the host it starts; the host takes them out of its
// environment before anything else runs.
inline constexpr const char* kRuntimeVariable = "TALVEN_RUNTIME";          // the unpacked runtime
inline constexpr const char* kProgramVariable = "TALVEN_PROGRAM";          // the packed file
inline constexpr const char* kProgramHandleVariable = "TALVEN_PROGRAM_FD";  // the packed file, open
inline constexpr const char* kPackageOffsetVariable = "TALVEN_PACKAGE_OFFSET";
inline constexpr const char* kVariables[] = {kRuntimeVariable, kProgramVariable, kProgramHandleVariable,
                                             kPackageOffsetVariable};

// Whether the environment entry `entry` ("NAME=value") sets the variable `name`.
constexpr bool SetsVariable(std::string_view entry, std::string_view name)
{
    return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

// Whether it sets one of the start-up program's variables.
constexpr bool SetsStartVariable(std::string_view entry)
{
    for (const char* name : kVariables) {
        if (SetsVariable(entry, name))
            return true;
    }
    return false;
}

}  // namespace plat::runtime
