#pragma once

#include <string>

namespace plat {

// The program's own place, fixed once at start-up and read everywhere afterwards.
struct ProgramValues {
    std::string folder;        // folder of the executable, ending with "/"
    std::string baseName;      // file name of the executable without its extension
    std::string path;          // full path of the executable
    std::string settingsFile;  // the path with ".ini" in place of its extension
};

// Derives the values from an executable's full path.
ProgramValues ProgramValuesFor(const std::string& executablePath);

// The running executable's full path (from /proc/self/exe).
std::string RunningExecutablePath();

// Fixes the values from the running executable and makes its folder the current folder.
// Returns false when the current folder could not be changed.
bool FixProgramValues();

// The values fixed by FixProgramValues (or set by SetProgramValues in tests).
const ProgramValues& Program();
void SetProgramValues(ProgramValues values);

}  // namespace plat
