#include "plat/sys/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace plat {
namespace {

// An XDG base folder: the variable's value when it is an absolute path (the rule of the
// XDG base directory specification), else `underHome` in the user's home folder.
std::string XdgFolder(const char* variable, const char* underHome)
{
    if (const char* value = std::getenv(variable); value && *value == '/')
        return value;
    const char* home = std::getenv("HOME");
    if (!home || !*home) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user ? user->pw_dir : "/tmp";
    }
    return std::string(home) + "/" + underHome;
}

std::string FindAppDataFolder()
{
    const std::string folder = XdgFolder("XDG_DATA_HOME", ".local/share");
    CreateFolders(folder);
    return WithSlash(folder);
}

}  // namespace

const std::string& AppDataFolder()
{
    static const std::string folder = FindAppDataFolder();
    return folder;
}

std::string ConfigFolder()
{
    return WithSlash(XdgFolder("XDG_CONFIG_HOME", ".config"));
}

}  // namespace plat
