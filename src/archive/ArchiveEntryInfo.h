#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "plat/sys/FileAttributes.h"

// How an entry's data is enciphered.
enum class EntryEncryption {
    kNone,
    kPassword,  // the traditional PKWARE cipher, the only one the reader deciphers
    kAes,
    kStrong,  // PKWARE's strong encryption
};

struct ArchiveEntryInfo {
    int index = 0;  // for index -1: the number of entries
    // The name as UTF-8 (see DecodeEntryName); when `nameReadable` is false, the stored bytes.
    std::string name;
    bool nameReadable = true;
    std::uint32_t attributes = 0;  // plat::FileAttribute bits
    plat::FileTime creationTime;
    plat::FileTime accessTime;
    plat::FileTime modificationTime;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    // Permission bits of an entry made on a Unix host (0 for other hosts): Linux needs the
    // executable bits, which the Windows attributes cannot carry.
    std::uint32_t unixPermissions = 0;
    // A symbolic link made on a Unix host: its data is the link's target.
    bool symbolicLink = false;
    std::uint16_t method = 0;  // the compression method: 0 stored, 8 deflated
    EntryEncryption encryption = EntryEncryption::kNone;
};

// The fields of a central-directory record that the entry information is made from.
struct ArchiveEntryRecord {
    std::uint32_t versionMadeBy = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t dosDateTime = 0;  // date in the high 16 bits, time in the low ones
    std::uint32_t flags = 0;        // the general-purpose bits
    std::uint32_t method = 0;
};

// Attributes, permissions, the link mark, method, encryption and times (the DOS time as local
// time) from the record; sizes, index and name are left to the caller.
void FillEntryInfo(const ArchiveEntryRecord& record, ArchiveEntryInfo& info);

// Replaces the times that an "UT" block of `extra` (an extra field, central or local) holds.
// The block is read only as far as its own length, which may cover fewer times than its
// flags name.
void ApplyExtraTimes(const std::uint8_t* extra, std::size_t size, ArchiveEntryInfo& info);
