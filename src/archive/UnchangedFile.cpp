/*
 * Decides whether a file already on disk can stand for an archive entry. It opens the file without
 * following a link, then checks its type, size and permission bits with fstat. It compares the
 * leading bytes against the rewritten head, then streams the rest through a CRC-32 that was seeded
 * with the entry's original head.
 */
#include "archive/UnchangedFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <libdeflate.h>

#include "plat/sys/File.h"

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

}  // namespace

bool HoldsEntryAlready(const std::string& path, std::uint64_t size, std::uint32_t crc,
                       std::span<const std::uint8_t> originalHead, std::span<const std::uint8_t> head,
                       unsigned requiredPermissions)
{
    if (originalHead.size() != head.size() || head.size() > size)
        return false;
    // A link at the place is never taken for the file: the entry replaces it.
    auto file = plat::File::OpenReadNotLink(path);
    struct stat info {};
    if (!file || ::fstat(file->Handle(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != size || (info.st_mode & requiredPermissions) != requiredPermissions)
        return false;

    // At least head.size() bytes, so the head fits in one read; the same buffer then carries the
    // rest of the file in pieces of up to 256 KiB.
    std::vector<std::uint8_t> block(std::max<std::size_t>(head.size(), kBlockSize));
    if (file->ReadFull(block.data(), head.size()) != static_cast<std::int64_t>(head.size()) ||
        std::memcmp(block.data(), head.data(), head.size()) != 0)
        return false;
    // The sum starts from the unrewritten head, so a file whose head was rewritten still matches
    // the entry's own CRC.
    std::uint32_t sum = libdeflate_crc32(0, originalHead.data(), originalHead.size());
    std::uint64_t left = size - head.size();
    while (left > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), left));
        if (file->ReadFull(block.data(), piece) != static_cast<std::int64_t>(piece))
            return false;
        sum = libdeflate_crc32(sum, block.data(), piece);
        left -= piece;
    }
    return sum == crc;
}
