#include "archive/UnchangedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <libdeflate.h>


namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

struct Descriptor {
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

bool ReadFull(int fd, std::uint8_t* buffer, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool HoldsEntryAlready(const std::string& path, std::uint64_t size, std::uint32_t crc,
                       std::span<const std::uint8_t> originalHead, std::span<const std::uint8_t> head,
                       unsigned requiredPermissions)
{
    if (originalHead.size() != head.size() || head.size() > size)
        return false;
    // A link at the place is never taken for the file: the entry replaces it.
    const Descriptor file {::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_size) != size || (info.st_mode & requiredPermissions) != requiredPermissions)
        return false;

    std::vector<std::uint8_t> block(std::max<std::size_t>(head.size(), kBlockSize));
    if (!ReadFull(file.fd, block.data(), head.size()) ||
        std::memcmp(block.data(), head.data(), head.size()) != 0)
        return false;
    std::uint32_t sum = libdeflate_crc32(0, originalHead.data(), originalHead.size());
    std::uint64_t left = size - head.size();
    while (left > 0) {
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), left));
        if (!ReadFull(file.fd, block.data(), piece))
            return false;
        sum = libdeflate_crc32(sum, block.data(), piece);
        left -= piece;
    }
    return sum == crc;
}
