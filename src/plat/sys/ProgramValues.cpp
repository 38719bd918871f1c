#include "plat/sys/ProgramValues.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/Process.h"
#include "plat/sys/Text.h"

namespace plat {
namespace {

constexpr std::string_view kWindowsExtension = ".exe";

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
    const std::string_view name(fileName);
    const std::size_t stem = name.size() - std::min(name.size(), kWindowsExtension.size());
    const bool windowsName = stem > 0 && EqualsIgnoringAsciiCase(name.substr(stem), kWindowsExtension);
    values.baseName = windowsName ? fileName.substr(0, stem) : fileName;
    values.settingsFile = values.folder + values.baseName + ".ini";
    return values;
}

std::string RunningExecutablePath()
{
    // Under a carried runtime the process runs as its loader; the program is the packed file.
    if (const auto& runtime = CurrentRuntime())
        return runtime->program;
    // A program whose file was replaced while it runs still belongs where that file is.
    return ExecutableLinkTarget("/proc/self/exe");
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
