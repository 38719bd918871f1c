#include "plat/sys/ProgramValues.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace plat {
namespace {

ProgramValues& Values()
{
    static ProgramValues values;
    return values;
}

}  // namespace

ProgramValues ProgramValuesFor(const std::string& executablePath)
{
    ProgramValues values;
    values.path = executablePath;
    const auto slash = executablePath.rfind('/');
    const std::string fileName =
        slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    values.folder = slash == std::string::npos ? std::string() : executablePath.substr(0, slash + 1);
    const auto dot = fileName.rfind('.');
    values.baseName = dot == std::string::npos ? fileName : fileName.substr(0, dot);
    // The extension is looked for in the file name only: a dot in a folder name must not cut the path.
    values.settingsFile = values.folder + values.baseName + ".ini";
    return values;
}

std::string RunningExecutablePath()
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

bool FixProgramValues()
{
    Values() = ProgramValuesFor(RunningExecutablePath());
    return !Values().folder.empty() && ::chdir(Values().folder.c_str()) == 0;
}

const ProgramValues& Program()
{
    return Values();
}

void SetProgramValues(ProgramValues values)
{
    Values() = std::move(values);
}

}  // namespace plat
