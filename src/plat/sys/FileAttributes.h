#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace plat {

// The Windows attribute bits that files carry through archives and the package.
enum FileAttribute : std::uint32_t {
    kAttributeReadOnly = 0x01,
    kAttributeHidden = 0x02,
    kAttributeSystem = 0x04,
    kAttributeDirectory = 0x10,
    kAttributeArchive = 0x20,
    kAttributeNormal = 0x80,
};
constexpr std::uint32_t kInvalidAttributes = 0xFFFFFFFF;

using FileTime = std::chrono::system_clock::time_point;

// Linux keeps only read-only (no write permission) and directory of these bits.
std::uint32_t GetFileAttributes(const std::string& path);
bool SetFileAttributes(const std::string& path, std::uint32_t attributes);

// Puts the access and modification times on a file; Linux keeps no creation time.
bool SetFileTimes(const std::string& path, FileTime creation, FileTime access, FileTime modification);
bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification);

bool DeleteFile(const std::string& path);
bool FileExists(const std::string& path);
// Copies `from` over `to` through a temporary name, so that `to` is never half written.
bool CopyFile(const std::string& from, const std::string& to);

}  // namespace plat
