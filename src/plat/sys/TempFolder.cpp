/*
 * Finds and creates private per-user folders and the temporary files inside them. TempFolder
 * settles on one folder per process: a private TMPDIR, else /tmp/talven-<uid> made private, else a
 * fresh mkdtemp folder, else /tmp itself. MakeTempFile and PerProcessTempFile build names inside
 * such folders.
 */
#include "plat/sys/Folders.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

std::string ErrnoText(const std::string& what, const std::string& path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

bool IsPrivateFolderOfUser(const std::string& path)
{
    struct stat info {};
    // lstat is used so that a link never counts as a folder. Any group or other permission bit
    // also rules the folder out.
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

std::string FindTempFolder()
{
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) {
        std::string folder = WithSlash(tmpdir);
        // The check runs on the path without its slash, because lstat on "dir/" would follow a
        // link.
        if (IsPrivateFolderOfUser(folder.substr(0, folder.size() - 1)))
            return folder;
    }
    const std::string own = "/tmp/talven-" + std::to_string(::geteuid());
    if (EnsurePrivateFolder(own))
        return own + "/";
    // Someone else holds our usual name: a fresh private folder is always safe.
    std::string pattern = own + "-XXXXXX";
    if (::mkdtemp(pattern.data()))
        return pattern + "/";
    return "/tmp/";
}

}  // namespace

std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

const std::string& TempFolder()
{
    static const std::string folder = FindTempFolder();
    return folder;
}

Status EnsurePrivateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Status::Failure(ErrnoText("cannot create", path));
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return Status::Failure(ErrnoText("cannot inspect", path));
    if (S_ISLNK(info.st_mode))
        return Status::Failure(path + " is a link");
    if (!S_ISDIR(info.st_mode))
        return Status::Failure(path + " is not a folder");
    if (info.st_uid != ::geteuid())
        return Status::Failure(path + " belongs to another user");
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        return Status::Failure(ErrnoText("cannot make private", path));
    return {};
}

bool CreateFolders(const std::string& path, unsigned mode)
{
    std::string partial;
    partial.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        partial += path[i];
        // A level ends at each slash and at the last character, and the root "/" alone is skipped.
        // For "a/b", mkdir runs on "a/" and then on "a/b".
        const bool endOfLevel = (path[i] == '/' || i + 1 == path.size()) && partial != "/";
        if (endOfLevel && ::mkdir(partial.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return false;
    // errno is set first so that a false result for a path that is not a folder carries a reason.
    errno = ENOTDIR;
    return S_ISDIR(info.st_mode);
}

Result<std::string> MakeTempFile(const std::string& folder, const std::string& prefix)
{
    std::uint32_t unique = 0;
    if (::getrandom(&unique, sizeof unique, 0) != static_cast<ssize_t>(sizeof unique))
        unique = static_cast<std::uint32_t>(::getpid()) * 2654435761u;
    // Only the first three characters of the prefix are kept, so "report" gives names like
    // "rep1a2b3c.tmp".
    const std::string head = WithSlash(folder) + prefix.substr(0, 3);
    for (int attempt = 0; attempt < 1000; ++attempt, ++unique) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%x", unique);
        std::string path = head + hex + ".tmp";
        // O_EXCL fails on any existing name, so the file returned is newly created. It is closed
        // and left empty.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // A taken name moves on to the next counter value, and any other error ends the search.
        if (errno != EEXIST)
            return Result<std::string>::Failure(ErrnoText("cannot create", path));
    }
    return Result<std::string>::Failure("no free temporary name in " + folder);
}

std::string PerProcessTempFile(std::string_view name)
{
    char id[16];
    std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(::getpid()));
    // The process id in hex keeps the names of concurrent processes apart: process 255 with ".log"
    // gives TempFolder() + "ff.log".
    return TempFolder() + id + std::string(name);
}

}  // namespace plat
