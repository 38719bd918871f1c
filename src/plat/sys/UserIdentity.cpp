/*
 * Looks up the effective user's login name and checks names in /dev/shm. The ownership checks
 * share one lstat-based test, so a link there never counts as the user's object, while
 * SharedObjectExists accepts any entry.
 */
#include "plat/sys/UserIdentity.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <vector>

namespace plat {

std::string LoginName()
{
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1), in which case 16384 bytes are used.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::to_string(::geteuid());
    return found->pw_name;
}

namespace {

// The object's status when it is a regular file of the effective user.
std::optional<struct stat> OwnSharedObject(const std::string& name)
{
    // A name with a slash could point outside /dev/shm, so it is refused, as is the empty name.
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    struct stat info {};
    const std::string path = "/dev/shm/" + name;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return std::nullopt;
    return info;
}

}  // namespace

bool IsOwnSharedObject(const std::string& name)
{
    return OwnSharedObject(name).has_value();
}

bool IsPrivateSharedObject(const std::string& name)
{
    const auto info = OwnSharedObject(name);
    return info && (info->st_mode & 077) == 0;
}

bool SharedObjectExists(const std::string& name)
{
    struct stat info {};
    return !name.empty() && name.find('/') == std::string::npos && ::lstat(("/dev/shm/" + name).c_str(), &info) == 0;
}

}  // namespace plat
