/*
 * Works out the per-user folder for named objects and makes that folder private to the user,
 * together with its parent when it lies under /tmp. Only then is the path returned, with a
 * trailing slash.
 */
#include "plat/sys/RuntimeFolder.h"

#include <unistd.h>

#include <cstdlib>

#include "plat/sys/Folders.h"

namespace plat {

Result<std::string> RuntimeFolder()
{
    std::string parent;
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
        // Trailing slashes are trimmed before "/talven" is added, so "/run/user/1000/" gives
        // "/run/user/1000/talven".
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        folder += "/talven";
    } else {
        parent = "/tmp/talven-" + std::to_string(::geteuid());
        folder = parent + "/run";
    }
    if (!parent.empty()) {
        if (Status status = EnsurePrivateFolder(parent); !status)
            return Result<std::string>::Failure(status.Error());
    }
    if (Status status = EnsurePrivateFolder(folder); !status)
        return Result<std::string>::Failure(status.Error());
    return folder + "/";
}

std::string FlatObjectName(const std::string& name)
{
    std::string flat = name;
    for (char& c : flat) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return flat;
}

}  // namespace plat
