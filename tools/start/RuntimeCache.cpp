#include "RuntimeCache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "plat/sys/Folders.h"
#include "plat/sys/RuntimeLayout.h"

namespace fs = std::filesystem;
namespace layout = plat::runtime;

namespace {

// A manifest lists a hundred files or so; a larger one is not ours.
constexpr std::uintmax_t kLongestManifest = 1 << 20;
constexpr const char* kUnpackingPrefix = ".unpacking-";
constexpr const char* kDamagedPrefix = ".damaged-";
constexpr auto kUnusedRuntimeAge = std::chrono::hours(24 * 30);

std::string ErrnoText(const std::string& what)
{
    return what + ": " + std::strerror(errno);
}

bool IsOwnFile(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

// Held while the runtime is checked and, when needed, unpacked.
class CacheLock {
public:
    explicit CacheLock(const std::string& folder)
    {
        const std::string path = folder + "/runtime.lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Someone else's lock file (planted while the folder was open to others) could be
        // held by them for good: it is replaced by one of our own.
        if (fd_ >= 0 && !IsOwnFile(fd_)) {
            ::close(fd_);
            ::unlink(path.c_str());
            fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        }
        if (fd_ < 0) {
            error_ = ErrnoText("cannot create " + path);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            // A file system without locks (some network mounts) still renames atomically:
            // programs starting together then each unpack, and the first rename wins.
            if (errno == ENOLCK || errno == EOPNOTSUPP)
                return;
            if (errno != EINTR) {
                error_ = ErrnoText("cannot lock " + path);
                return;
            }
        }
    }
    ~CacheLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    const std::string& Error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// A runtime is run only from a folder of the user's own that is no link and that nobody
// else may write to: anything else may hold what another user put there.
plat::Status CheckOwnFolder(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return plat::Status::Failure(ErrnoText("cannot inspect " + path));
    if (S_ISLNK(info.st_mode))
        return plat::Status::Failure(path + " is a link");
    if (!S_ISDIR(info.st_mode))
        return plat::Status::Failure(path + " is not a folder");
    if (info.st_uid != ::geteuid())
        return plat::Status::Failure(path + " belongs to another user");
    if ((info.st_mode & 022) != 0)
        return plat::Status::Failure(path + " may be written by others");
    return {};
}

// Marks the runtime as used now: its manifest's time tells how long ago a program ran from it.
void MarkUsed(const std::string& folder)
{
    ::utimensat(AT_FDCWD, (folder + "/" + layout::kManifest).c_str(), nullptr, 0);
}

// What runs that crashed or lost the power while unpacking left behind, and the runtimes of
// other versions that no program has run from for a long time (a program still using one
// keeps the files it has open, and one started later unpacks it again).
void RemoveLeftovers(const std::string& folder, const std::string& keep)
{
    const auto unused = fs::file_time_type::clock::now() - kUnusedRuntimeAge;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        std::error_code ignored;
        if (name.starts_with(kUnpackingPrefix) || name.starts_with(kDamagedPrefix)) {
            fs::remove_all(entry.path(), ignored);
        } else if (name.starts_with(layout::kRuntimePrefix) && entry.path() != keep) {
            const auto used = fs::last_write_time(entry.path() / layout::kManifest, ignored);
            if (ignored || used < unused)
                fs::remove_all(entry.path(), ignored);
        }
    }
}

plat::Status WriteManifest(const std::string& folder, const std::vector<UnpackedFile>& files)
{
    std::string text;
    for (const UnpackedFile& file : files)
        text += std::to_string(file.size) + " " + file.path + "\n";
    text += "end " + std::to_string(files.size()) + "\n";
    const std::string path = folder + "/" + layout::kManifest;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return plat::Status::Failure(ErrnoText("cannot create " + path));
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        errno = written ? errno : writeError;
        return plat::Status::Failure(ErrnoText("cannot write " + path));
    }
    return {};
}

plat::Result<std::string> Unpack(const RuntimeRequest& request, const std::string& target)
{
    using Failure = plat::Result<std::string>;
    const std::string temporary = request.cacheFolder + "/" + kUnpackingPrefix + std::to_string(::getpid());
    std::error_code ignored;
    fs::remove_all(temporary, ignored);
    if (::mkdir(temporary.c_str(), 0700) != 0)
        return Failure::Failure(ErrnoText("cannot create " + temporary));
    UnpackOutcome outcome = UnpackRuntimeArchive(request.archive, temporary + "/");
    plat::Status finished;
    if (outcome.fault == UnpackFault::kDamaged)
        finished = plat::Status::Failure("the program is damaged: " + outcome.reason + " (get it again from its maker)");
    else if (outcome.fault == UnpackFault::kCannotWrite)
        finished = plat::Status::Failure("cannot unpack the runtime into " + request.cacheFolder + ": " + outcome.reason);
    else if (outcome.files.size() != request.fileCount)
        finished = plat::Status::Failure("the program is damaged: its runtime holds " + std::to_string(outcome.files.size()) +
                                         " files, not " + std::to_string(request.fileCount));
    else
        finished = WriteManifest(temporary, outcome.files);
    if (finished && ::rename(temporary.c_str(), target.c_str()) != 0) {
        // Another program put a whole one there first (only where the cache cannot be locked).
        if ((errno == ENOTEMPTY || errno == EEXIST) && CheckRuntime(target, request.fileCount)) {
            fs::remove_all(temporary, ignored);
            return target;
        }
        finished = plat::Status::Failure(ErrnoText("cannot put the runtime in place at " + target));
    }
    if (!finished) {
        fs::remove_all(temporary, ignored);
        return Failure::Failure(finished.Error());
    }
    return target;
}

}  // namespace

plat::Result<std::string> RuntimeCacheFolder()
{
    using Failure = plat::Result<std::string>;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return plat::WithSlash(cache) + layout::kCacheFolder;
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return plat::WithSlash(home) + ".cache/" + layout::kCacheFolder;
    return Failure::Failure("neither XDG_CACHE_HOME nor HOME names a folder for the program's runtime");
}

plat::Status CheckRuntime(const std::string& folder, std::uint64_t fileCount)
{
    using plat::Status;
    const std::string manifestPath = folder + "/" + layout::kManifest;
    std::error_code error;
    const auto manifestSize = fs::file_size(manifestPath, error);
    if (error)
        return Status::Failure(manifestPath + " is missing");
    if (manifestSize > kLongestManifest)
        return Status::Failure(manifestPath + " is too large");
    std::ifstream manifest(manifestPath, std::ios::binary);
    std::uint64_t listed = 0;
    // "<size> <path>" a line, then "end <count>".
    for (std::string line; std::getline(manifest, line);) {
        const auto space = line.find(' ');
        if (space == std::string::npos)
            return Status::Failure(manifestPath + " is damaged");
        const std::string first = line.substr(0, space);
        const std::string rest = line.substr(space + 1);
        const bool last = first == "end";
        const std::string& digits = last ? rest : first;
        char* end = nullptr;
        const unsigned long long number = std::strtoull(digits.c_str(), &end, 10);
        if (digits.empty() || *end != '\0')
            return Status::Failure(manifestPath + " is damaged");
        if (last) {
            if (number != listed || number != fileCount)
                return Status::Failure(manifestPath + " does not list the runtime's " + std::to_string(fileCount) + " files");
            return {};
        }
        const std::string path = folder + "/" + rest;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
            return Status::Failure(path + " is missing");
        if (static_cast<unsigned long long>(info.st_size) != number)
            return Status::Failure(path + " holds " + std::to_string(info.st_size) + " bytes, not " + std::to_string(number));
        ++listed;
    }
    return Status::Failure(manifestPath + " is cut short");
}

plat::Result<std::string> PrepareRuntime(const RuntimeRequest& request)
{
    using Failure = plat::Result<std::string>;
    // Every level that is missing is made private to the user, as the base-folder rules ask;
    // a cache folder that is there must be the user's own (a link or another user's is
    // refused), and one that was open to others is closed.
    if (!plat::CreateFolders(request.cacheFolder, 0700))
        return Failure::Failure("cannot unpack the runtime: " + ErrnoText("cannot create " + request.cacheFolder));
    if (const plat::Status own = plat::EnsurePrivateFolder(request.cacheFolder); !own)
        return Failure::Failure("cannot use the runtime cache: " + own.Error() +
                                " (remove it, or set XDG_CACHE_HOME to a folder of your own)");
    const std::string target = request.cacheFolder + "/" + layout::kRuntimePrefix + request.key;
    // The usual case, without the lock: a whole runtime is never changed in place, only
    // renamed away once found damaged, which leaves a starting program the files it opened.
    if (CheckOwnFolder(target) && CheckRuntime(target, request.fileCount)) {
        MarkUsed(target);
        return target;
    }

    CacheLock lock(request.cacheFolder);
    if (!lock.Error().empty())
        return Failure::Failure("cannot unpack the runtime: " + lock.Error());
    // Another program may have unpacked it while this one waited for the lock.
    const plat::Status own = CheckOwnFolder(target);
    const plat::Status found = own ? CheckRuntime(target, request.fileCount) : plat::Status();
    if (own && found)
        return target;
    RemoveLeftovers(request.cacheFolder, target);
    struct stat info {};
    if (::lstat(target.c_str(), &info) == 0) {
        if (request.notice) {
            const std::string why = own ? " is damaged (" + found.Error() + ")" : " is not the user's own (" + own.Error() + ")";
            request.notice("the runtime in " + target + why + "; unpacking it again");
        }
        const std::string damaged = request.cacheFolder + "/" + kDamagedPrefix + std::to_string(::getpid());
        std::error_code ignored;
        if (::rename(target.c_str(), damaged.c_str()) != 0)
            return Failure::Failure(ErrnoText("cannot move the damaged runtime " + target + " away"));
        fs::remove_all(damaged, ignored);
    }
    return Unpack(request, target);
}
