#pragma once

#include <cstdint>
#include <string>

#include "plat/sys/File.h"
#include "plat/sys/Result.h"

// The package appended to the executable: a 32-bit macro count, then entries, each a 32-bit
// length followed by that many bytes XOR-ed with kPackageMask. Integers are little-endian.
inline constexpr std::uint8_t kPackageMask = 0x5A;

// What became of one entry.
enum class EntryStatus {
    kWritten,       // the content is in the target file
    kEmpty,         // length 0: no file
    kCannotCreate,  // the target could not be created; the content was skipped
    kTruncated,     // the package ends inside the entry: nothing was written
    kWriteFailed,   // the target could not be written; it was removed and the content skipped
};

// Reads a package entry by entry, in blocks, and never past the end of the file.
class PackageStream {
public:
    static plat::Result<PackageStream> Open(const std::string& path, std::int64_t offset);

    // False when the package ends before the four bytes.
    bool ReadUInt32(std::uint32_t& value);
    // Writes the next entry's plain content to `target` (a new file in place of any old one).
    EntryStatus ExtractEntry(const std::string& target);
    // The system's error number (errno) behind the last kCannotCreate or kWriteFailed.
    int WriteError() const { return writeError_; }
    // Reads past the next entry; `length` gets its length.
    EntryStatus SkipEntry(std::uint32_t& length);

    std::int64_t Position() const { return position_; }
    std::int64_t Remaining() const { return size_ - position_; }
    // The file the package is read from.
    const std::string& Path() const { return path_; }

private:
    PackageStream(std::string path, plat::File file, std::int64_t offset, std::int64_t size);
    // Reads an entry's length and checks that its content lies within the file.
    EntryStatus ReadLength(std::uint32_t& length);
    bool SkipTo(std::int64_t position);

    std::string path_;
    plat::File file_;
    std::int64_t position_ = 0;
    std::int64_t size_ = 0;
    int writeError_ = 0;
};

// XOR-s every byte with kPackageMask; the same call masks and unmasks.
void TogglePackageMask(std::uint8_t* bytes, std::size_t size);
