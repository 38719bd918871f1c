#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "archive/ArchiveEntryInfo.h"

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

// What a result code means, for messages: "damaged (code 0x700)"; with the system's error
// number behind it, its words follow: "... (code 0x400): No space left on device".
std::string ArchiveResultText(std::uint32_t code, int systemError = 0);

// Changes the first bytes of an entry as it is written (at most kRewrittenHeadSize, fewer
// when the entry is shorter).
using HeadRewrite = std::function<void(std::span<std::uint8_t> head)>;
inline constexpr std::size_t kRewrittenHeadSize = 64 * 1024;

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
    // Reads an archive that lies inside a larger file: `size` bytes from `offset` on, each
    // stored XOR-ed with `mask` (0 for none). A part that does not fit the file is corrupt.
    std::uint32_t OpenPart(const std::string& path, std::uint64_t offset, std::uint64_t size, std::uint8_t mask,
                           std::string_view password = {});
    // Reads from an open file descriptor, which must be positionable (not a pipe). The reader
    // works on its own duplicate, which shares the file position with `fd`.
    std::uint32_t OpenHandle(int fd, std::string_view password = {});

    // Names are given as stored, up to a NUL byte if the archive holds one.
    std::uint32_t GetEntry(int index, ArchiveEntryInfo& info);
    std::uint32_t FindEntry(std::string_view name, bool ignoreCase, int& index, ArchiveEntryInfo& info);
    std::uint32_t SetBaseFolder(const std::string& folder);
    // Extracts entry `index` to base folder + `relativePath` ("\" counts as "/"). Paths that
    // would lead outside the base folder (absolute, drive letter, "..") are refused with
    // kArchiveBadArguments. The file is written under a temporary name and renamed into place,
    // so that nobody meets it half written and a program running from the old file keeps it;
    // after a failure the old file stays. `addedPermissions` (0111: executable) are given to the
    // file whatever the archive records; `rewrite` changes its first bytes. A file already there
    // with the same size, CRC-32 (as the entry's bytes), permissions and rewritten head is left
    // as it is, unread by the archive. A symbolic-link entry becomes a link when its target
    // stays inside the base folder (LinkStaysInside) and is refused with kArchiveBadArguments
    // otherwise. Nothing is written through a link: one on the way to the entry is replaced by
    // a folder, one at its place by the entry. An unfinished ExtractToMemory is abandoned.
    std::uint32_t ExtractToFile(int index, const std::string& relativePath, unsigned addedPermissions = 0,
                                const HeadRewrite& rewrite = {});
    // The target of a symbolic-link entry (its data; kArchiveCorrupt when it is longer than
    // the system allows or holds a NUL byte).
    std::uint32_t ReadLinkTarget(int index, std::string& target);
    // Streams entry `index` in pieces: kArchiveMoreData while bytes were delivered, then
    // kArchiveOk with `delivered` 0 once the entry is complete and its CRC checked. Another
    // index starts that entry afresh; an error closes the entry.
    std::uint32_t ExtractToMemory(int index, void* buffer, std::size_t size, std::size_t& delivered);
    std::uint32_t Close();

    std::uint32_t LastResult() const;
    // The system's error number (errno) of the last file that could not be created or
    // written; 0 before any.
    int LastSystemError() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};
