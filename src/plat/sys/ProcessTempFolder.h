#pragma once

#include <string>

namespace plat {

// A folder of this process's own in the temporary folder ("run-<pid>/"), for what one run
// unpacks. It goes when the process ends normally; a folder whose process is gone (killed,
// crashed) goes when the next one is made. A folder is alive while its process holds a lock
// on it, so a pid used again is never mistaken for the one that made it.
// Made on first use (and again should it vanish); "" when it cannot be made.
std::string ProcessTempFolder();
// Removes this process's folder and what is in it.
void RemoveProcessTempFolder();

}  // namespace plat
