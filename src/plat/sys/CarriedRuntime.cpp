#include "plat/sys/CarriedRuntime.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "plat/sys/Folders.h"
#include "plat/sys/RuntimeLayout.h"

extern char** environ;

namespace plat {
namespace {

namespace layout = runtime;

struct State {
    std::optional<CarriedRuntime> runtime;
    std::optional<std::vector<std::string>> systemEnvironment;
};

State& Current()
{
    static State state;
    return state;
}

std::vector<std::string> ProcessEnvironment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::optional<CarriedRuntime> ReadStartVariables()
{
    const std::string folder = Variable(layout::kRuntimeVariable);
    const std::string program = Variable(layout::kProgramVariable);
    if (folder.empty() || folder.front() != '/' || program.empty() || program.front() != '/')
        return std::nullopt;
    CarriedRuntime runtime;
    runtime.folder = WithSlash(folder);
    runtime.program = program;
    const std::string offset = Variable(layout::kPackageOffsetVariable);
    const long long value = std::strtoll(offset.c_str(), nullptr, 10);
    runtime.packageOffset = value > 0 && value <= INT32_MAX ? static_cast<std::int32_t>(value) : 0;
    const std::string handle = Variable(layout::kProgramHandleVariable);
    char* end = nullptr;
    const long fd = std::strtol(handle.c_str(), &end, 10);
    if (!handle.empty() && *end == '\0' && fd > 2 && ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC) == 0)
        runtime.programHandle = "/proc/self/fd/" + handle;
    else
        runtime.programHandle = program;
    return runtime;
}

// glibc reads iconv's module list once, at the first conversion: made now, the one that
// names in zips from Chinese Windows need is found in the runtime, and the variable can go
// before any program of the system's could inherit it.
void LoadCarriedConverter(const CarriedRuntime& runtime)
{
    ::setenv("GCONV_PATH", (runtime.folder + layout::kConverterFolder).c_str(), 1);
    const iconv_t converter = ::iconv_open("UTF-8", "CP936");
    if (converter != reinterpret_cast<iconv_t>(-1))
        ::iconv_close(converter);
    ::unsetenv("GCONV_PATH");
}

}  // namespace

std::string CarriedRuntime::Loader() const
{
    return folder + layout::kLoader;
}

void AdoptCarriedRuntime()
{
    State& state = Current();
    std::vector<std::string> system;
    for (std::string& entry : ProcessEnvironment()) {
        if (!layout::SetsStartVariable(entry))
            system.push_back(std::move(entry));
    }
    state.systemEnvironment = std::move(system);
    state.runtime = ReadStartVariables();
    for (const char* name : layout::kVariables)
        ::unsetenv(name);
    if (!state.runtime)
        return;

    const CarriedRuntime& runtime = *state.runtime;
    ::setenv("FONTCONFIG_FILE", (runtime.folder + layout::kFontConfig).c_str(), 1);
    LoadCarriedConverter(runtime);
    // The process runs as the carried loader: named after the program, it shows as itself.
    const auto slash = runtime.program.rfind('/');
    ::prctl(PR_SET_NAME, runtime.program.substr(slash + 1).c_str(), 0, 0, 0);
}

const std::optional<CarriedRuntime>& CurrentRuntime()
{
    return Current().runtime;
}

std::string CarriedPluginFolder()
{
    if (const auto& runtime = Current().runtime)
        return runtime->folder + layout::kPluginFolder;
    const std::string folder = Variable(layout::kRuntimeVariable);
    return folder.starts_with('/') ? WithSlash(folder) + layout::kPluginFolder : "";
}

std::vector<std::string> EnvironmentFor(ChildEnvironment kind)
{
    const State& state = Current();
    if (kind == ChildEnvironment::kSystem)
        return state.systemEnvironment ? *state.systemEnvironment : ProcessEnvironment();
    std::vector<std::string> entries = ProcessEnvironment();
    if (!state.runtime)
        return entries;
    // Only the carried libraries: one of the system's beside the carried C library would break.
    std::erase_if(entries, [](const std::string& entry) {
        return layout::SetsVariable(entry, "LD_LIBRARY_PATH") || layout::SetsVariable(entry, "GCONV_PATH") ||
               layout::SetsVariable(entry, layout::kRuntimeVariable);
    });
    entries.push_back("LD_LIBRARY_PATH=" + state.runtime->folder + layout::kLibraryFolder);
    entries.push_back("GCONV_PATH=" + state.runtime->folder + layout::kConverterFolder);
    entries.push_back(std::string(layout::kRuntimeVariable) + "=" + state.runtime->folder);
    // Without a session bus, D-Bus would start the system's dbus-launch from the engine, with
    // the carried libraries named to it; an address that names no bus keeps it from trying.
    if (std::none_of(entries.begin(), entries.end(),
                     [](const std::string& entry) { return layout::SetsVariable(entry, "DBUS_SESSION_BUS_ADDRESS"); }))
        entries.push_back("DBUS_SESSION_BUS_ADDRESS=disabled:");
    return entries;
}

}  // namespace plat
