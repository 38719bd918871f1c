/*
 * Maps the Windows-style attribute bits and file times of the header onto POSIX mode bits and
 * timestamps. Times convert through timespec in both directions; the attribute functions read the
 * mode with stat and write it back with chmod. CopyFile writes through a PendingFile and commits
 * it only after the last block is written.
 */
#include "plat/sys/FileAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "plat/sys/File.h"
#include "plat/sys/PendingFile.h"

namespace plat {
namespace {

constexpr std::size_t kCopyBlockSize = 1 << 16;

timespec ToTimespec(FileTime time)
{
    const auto since = time.time_since_epoch();
    // Floor rather than truncation keeps the nanoseconds non-negative before the epoch: -1.5 s
    // becomes -2 s and 500000000 ns.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

FileTime FromTimespec(const timespec& time)
{
    return FileTime(std::chrono::duration_cast<FileTime::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

}  // namespace

std::uint32_t GetFileAttributes(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return kInvalidAttributes;
    std::uint32_t attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= kAttributeDirectory;
    // Only the owner's write bit decides read-only; group and other bits are not consulted.
    if ((info.st_mode & S_IWUSR) == 0)
        attributes |= kAttributeReadOnly;
    // A file with neither bit set reports kAttributeNormal, never 0.
    return attributes == 0 ? kAttributeNormal : attributes;
}

bool SetFileAttributes(const std::string& path, std::uint32_t attributes)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // 07777 keeps the setuid, setgid and sticky bits along with the permissions.
    mode_t mode = info.st_mode & 07777;
    // Read-only removes write for owner, group and others; clearing it gives back only the owner's
    // write bit. Example: 0664 made read-only becomes 0444, and cleared again becomes 0644.
    if (attributes & kAttributeReadOnly)
        mode &= ~static_cast<mode_t>(0222);
    else
        mode |= S_IWUSR;
    return ::chmod(path.c_str(), mode) == 0;
}

bool SetFileTimes(const std::string& path, FileTime, FileTime access, FileTime modification)
{
    const timespec times[2] = {ToTimespec(access), ToTimespec(modification)};
    // AT_SYMLINK_NOFOLLOW sets the times of a link itself, not of its target.
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool GetFileTimes(const std::string& path, FileTime& access, FileTime& modification)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    access = FromTimespec(info.st_atim);
    modification = FromTimespec(info.st_mtim);
    return true;
}

bool DeleteFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

bool FileExists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool CopyFile(const std::string& from, const std::string& to)
{
    auto source = File::OpenRead(from);
    struct stat info {};
    if (!source || ::fstat(source->Handle(), &info) != 0)
        return false;
    // A name of its own for each copy: two programs copying to one target never mix their bytes.
    auto target = PendingFile::Create(to, info.st_mode & 0777);
    if (!target)
        return false;
    std::vector<char> block(kCopyBlockSize);
    for (;;) {
        // Each failure returns before Commit is reached.
        const std::int64_t got = source->Read(block.data(), block.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (!target->Stream().WriteAll(block.data(), static_cast<std::size_t>(got)))
            return false;
    }
    return static_cast<bool>(target->Commit());
}

}  // namespace plat
