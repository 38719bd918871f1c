#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/sys/FileAttributes.h"

// Result codes of the archive reader.
enum ArchiveResult : std::uint32_t {
    kArchiveOk = 0,
    kArchiveCannotOpenFile = 0x200,
    kArchiveWriteFailed = 0x400,
    kArchiveEntryNotFound = 0x500,
    kArchiveMoreData = 0x600,
    kArchiveCorrupt = 0x700,
    kArchiveReadFailed = 0x800,
    kArchiveWrongPassword = 0x1000,
    kArchiveBadArguments = 0x10000,
    kArchiveNotUnzipHandle = 0x80000,
    kArchiveAlreadyOpen = 0x01000000,
    kArchiveCannotSeek = 0x02000000,
    kArchiveInflateFailed = 0x05000000,
};

struct ArchiveEntryInfo {
    int index = 0;  // for index -1: the number of entries
    std::string name;
    std::uint32_t attributes = 0;  // plat::FileAttribute bits
    plat::FileTime creationTime;
    plat::FileTime accessTime;
    plat::FileTime modificationTime;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    // Permission bits of an entry made on a Unix host (0 for other hosts): Linux needs the
    // executable bits, which the Windows attributes cannot carry.
    std::uint32_t unixPermissions = 0;
};

// Reads zip archives from a file or from memory, with the traditional PKWARE password.
// Every operation returns a result code and also keeps it as the last result.
class ArchiveReader {
public:
    ArchiveReader();
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // An empty password means none.
    std::uint32_t Open(const std::string& path, std::string_view password = {});
    // The bytes must outlive the reader.
    std::uint32_t OpenMemory(const void* data, std::size_t size, std::string_view password = {});
    // Reads from an open file descriptor, which must be positionable (not a pipe).
    std::uint32_t OpenHandle(int fd, std::string_view password = {});

    std::uint32_t GetEntry(int index, ArchiveEntryInfo& info);
    std::uint32_t FindEntry(std::string_view name, bool ignoreCase, int& index, ArchiveEntryInfo& info);
    std::uint32_t SetBaseFolder(const std::string& folder);
    // Extracts entry `index` to base folder + `relativePath`. Names that would lead outside
    // the base folder (absolute, drive letter, "..") are refused with kArchiveBadArguments.
    std::uint32_t ExtractToFile(int index, const std::string& relativePath);
    // Streams entry `index` in pieces: kArchiveMoreData while bytes were delivered, then
    // kArchiveOk with `delivered` 0 once the entry is complete.
    std::uint32_t ExtractToMemory(int index, void* buffer, std::size_t size, std::size_t& delivered);
    std::uint32_t Close();

    std::uint32_t LastResult() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
