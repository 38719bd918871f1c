/*
 * Gives the process one private folder, "<temp folder>run-<pid>/", held open with an exclusive
 * flock for as long as the process keeps it. The shared Held state, guarded by its mutex, caches
 * the path and descriptor, and a later call makes a new folder when the cached one has gone. Each
 * call that makes a folder first deletes every run- folder whose lock can be taken, since the lock
 * goes once its holder's descriptor is closed.
 */
#include "plat/sys/ProcessTempFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <string_view>

#include "plat/sys/Folders.h"

namespace plat {
namespace {

constexpr std::string_view kPrefix = "run-";

struct Held {
    std::mutex mutex;
    std::string path;
    int lock = -1;
};

Held& Ours()
{
    static Held held;
    return held;
}

// A folder whose lock anyone can take has no living process behind it.
void RemoveAbandoned(const std::string& parent)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(kPrefix) || !entry.is_directory(error) || entry.is_symlink(error))
            continue;
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A run- folder left by an ended process has no lock holder, so this flock succeeds and
        // the folder goes.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            std::filesystem::remove_all(entry.path(), error);
        ::close(fd);
    }
}

}  // namespace

std::string ProcessTempFolder()
{
    Held& held = Ours();
    std::lock_guard guard(held.mutex);
    struct stat info {};
    // The cached folder is reused only while it still exists; otherwise its descriptor is closed
    // and a new folder made.
    if (held.lock >= 0 && ::stat(held.path.c_str(), &info) == 0)
        return held.path;
    if (held.lock >= 0) {
        ::close(held.lock);
        held.lock = -1;
    }
    const std::string parent = TempFolder();
    if (parent.empty())
        return {};
    RemoveAbandoned(parent);
    // Made and locked under a name the sweep passes over, then given its real name: another
    // process's sweep never sees it unlocked.
    const std::string name = std::string(kPrefix) + std::to_string(::getpid());
    const std::string making = parent + "." + name;
    std::error_code error;
    // A leftover ".run-<pid>" from an earlier process with the same pid is cleared so that mkdir
    // can make it fresh.
    std::filesystem::remove_all(making, error);
    if (::mkdir(making.c_str(), 0700) != 0)
        return {};
    const int fd = ::open(making.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Like a missing temp folder, a failed open, lock or rename gives an empty path; the half-made
    // folder is removed first.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(making.c_str(), (parent + name).c_str()) != 0) {
        if (fd >= 0)
            ::close(fd);
        std::filesystem::remove_all(making, error);
        return {};
    }
    held.lock = fd;
    held.path = parent + name + "/";
    return held.path;
}

void RemoveProcessTempFolder()
{
    Held& held = Ours();
    std::lock_guard guard(held.mutex);
    if (held.lock < 0)
        return;
    std::error_code error;
    // The next ProcessTempFolder call after this makes a fresh folder.
    std::filesystem::remove_all(held.path, error);
    ::close(held.lock);
    held.lock = -1;
    held.path.clear();
}

}  // namespace plat
