#pragma once

#include <string>
#include <vector>

#include "plat/sys/Result.h"

// Makes sure that the runner archive at `archivePath` carries the engine the packed program
// starts: "Morvane.exe" at its top, an ELF executable for the host's machine (`hostPath`),
// else it is refused, unless `force` turns the refusal into a note. Gives the archive to
// pack: `archivePath` itself, or, when Morvane.exe carries no executable mode (a zip made on
// Windows carries none), a copy made in `workFolder` in which it has one. What the author
// should know goes to `notes`.
plat::Result<std::string> PrepareRunnerArchive(const std::string& archivePath, const std::string& hostPath,
                                               const std::string& workFolder, bool force,
                                               std::vector<std::string>& notes);
