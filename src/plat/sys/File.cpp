/*
 * Wraps one POSIX file descriptor with move-only ownership: the static opening functions hand back
 * a File, and Close, which the destructor and move assignment call, gives the descriptor up once.
 * Every descriptor is opened or duplicated with close-on-exec. Reads and writes retry calls cut
 * short by a signal (EINTR), and ReadFull, ReadAt and WriteAll loop over partial transfers.
 */
#include "plat/sys/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace plat {

// The source is left at -1, so its destructor closes nothing.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept
{
    // Without this check a self-move would close the descriptor it is about to keep.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

File::~File()
{
    Close();
}

Result<File> File::OpenRead(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Result<File>::Failure("cannot open " + path + ": " + std::strerror(errno));
    return File(fd);
}

Result<File> File::OpenReadNotLink(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return Result<File>::Failure("cannot open " + path + ": " + std::strerror(errno));
    return File(fd);
}

Result<File> File::Create(const std::string& path, unsigned mode)
{
    ::unlink(path.c_str());
    // The unlink's result is ignored: when something stays at path, O_EXCL in CreateNew refuses it
    // with EEXIST, so an existing file or link is never opened for writing.
    return CreateNew(path, mode);
}

Result<File> File::CreateNew(const std::string& path, unsigned mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0)
        return File(fd);
    // errno is saved before strerror and the string building, which may change it, and restored so
    // callers can read the reason as the header promises.
    const int error = errno;
    auto failure = Result<File>::Failure("cannot create " + path + ": " + std::strerror(error));
    errno = error;
    return failure;
}

Result<File> File::Duplicate(int fd)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return Result<File>::Failure("cannot duplicate descriptor " + std::to_string(fd) + ": " + std::strerror(errno));
    return File(copy);
}

// One successful read returns even when it is short; only EINTR is retried.
std::int64_t File::Read(void* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, size);
        if (got >= 0 || errno != EINTR)
            return got;
    }
}

namespace {

// Repeats `readSome(done)` until `size` bytes are in or the file ends; -1 on an error.
template <typename ReadSome>
std::int64_t ReadUntilFull(std::size_t size, ReadSome readSome)
{
    std::size_t total = 0;
    while (total < size) {
        const ssize_t got = readSome(total);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        // A zero-byte read is the end of the file, so the count returned may be less than size.
        if (got == 0)
            break;
        total += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(total);
}

}  // namespace

std::int64_t File::ReadFull(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    return ReadUntilFull(size, [&](std::size_t done) { return ::read(fd_, bytes + done, size - done); });
}

std::int64_t File::ReadAt(std::int64_t offset, void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    return ReadUntilFull(size, [&](std::size_t done) {
        // Each pass reads at offset plus what is already in, leaving the descriptor's own position
        // untouched.
        return ::pread(fd_, bytes + done, size - done, offset + static_cast<std::int64_t>(done));
    });
}

bool File::WriteAll(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd_, bytes, size);
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as failure; otherwise the loop could spin without progress.
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool File::Seek(std::int64_t offset)
{
    // lseek returns the new position, so any other value, -1 included, is failure.
    return ::lseek(fd_, offset, SEEK_SET) == offset;
}

std::int64_t File::Position() const
{
    return ::lseek(fd_, 0, SEEK_CUR);
}

std::int64_t File::Size() const
{
    struct stat info {};
    return ::fstat(fd_, &info) == 0 ? info.st_size : -1;
}

bool File::Sync()
{
    return ::fsync(fd_) == 0;
}

bool File::Close()
{
    if (fd_ < 0)
        return true;
    const bool ok = ::close(fd_) == 0;
    // fd_ is cleared even when close fails, so a second Close or the destructor never closes the
    // number again.
    fd_ = -1;
    return ok;
}

}  // namespace plat
