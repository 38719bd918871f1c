#pragma once

#include <string>
#include <string_view>

#include "plat/sys/Result.h"

namespace plat {

// The user's temporary folder, ending with "/": $TMPDIR when it is a private folder of the
// user's, else /tmp/talven-<uid>/ (made 0700). Looked up once, then cached.
const std::string& TempFolder();

// A file of this process in the temporary folder: the folder, the process id in lowercase
// hexadecimal, then `name` ("1a2bbackground.bmp"), so that instances never share it.
std::string PerProcessTempFile(std::string_view name);

// The user's application-data folder, ending with "/": $XDG_DATA_HOME or ~/.local/share/,
// created when missing. Looked up once, then cached.
const std::string& AppDataFolder();

// The user's configuration folder, ending with "/": $XDG_CONFIG_HOME when it is an absolute
// path, else ~/.config/. Looked up at each call and not created.
std::string ConfigFolder();

// Makes sure that `path` is a folder of the current user's that nobody else can use:
// creates it with mode 0700 when missing, refuses a link or another user's folder,
// and takes group and other permissions away from an own folder.
Status EnsurePrivateFolder(const std::string& path);

// `path` with a "/" at its end.
std::string WithSlash(std::string path);

// Creates the folder and every missing parent with `mode`. Existing folders are left as they
// are. On failure errno holds the system's reason.
bool CreateFolders(const std::string& path, unsigned mode = 0777);

// Creates a new empty file "<folder><first 3 letters of prefix><unique hex>.tmp" and
// returns its path.
Result<std::string> MakeTempFile(const std::string& folder, const std::string& prefix);

}  // namespace plat
