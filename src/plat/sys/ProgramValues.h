#pragma once

#include <string>

namespace plat {

// The program's own place, fixed once at start-up and read everywhere afterwards.
struct ProgramValues {
    std::string folder;        // folder of the executable, ending with "/"
    std::string baseName;      // file name of the executable, without ".exe" if it ends so
    std::string path;          // full path of the executable
    std::string settingsFile;  // folder + base name + ".ini"
};

// Derives the values from an executable's full path. Linux programs carry no extension, so
// a dot in the name is part of it ("macros.v2" keeps "macros.v2.ini" apart from
// "macros.v3.ini"); only a Windows-style ".exe" is dropped ("tool.beta.exe" -> "tool.beta.ini").
ProgramValues ProgramValuesFor(const std::string& executablePath);

// The running executable's full path (from /proc/self/exe), or the packed file under a
// carried runtime.
std::string RunningExecutablePath();

// Fixes the values from the running executable and makes its folder the current folder.
// Returns false when the current folder could not be changed.
bool FixProgramValues();

// The values fixed by FixProgramValues (or set by SetProgramValues in tests).
const ProgramValues& Program();
void SetProgramValues(ProgramValues values);

}  // namespace plat
