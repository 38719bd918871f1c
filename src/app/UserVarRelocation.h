#pragma once

#include <string>

// Gives the user-variable file that the window-files archive leaves in `folder` the name the
// package asks for. An empty `newName` means a name of random letters, remembered in the name
// store so that later runs use the same one. A name with a folder part is refused (the file
// stays where it is): the package must not move files out of the folder.
// Returns the file's final path.
std::string RelocateUserVarFile(const std::string& folder, const std::string& oldName,
                                const std::string& newName, const std::string& nameStorePath);

// 3 to 7 random lowercase letters followed by the extension of `oldName` (from its last ".").
std::string RandomFileName(const std::string& oldName);
