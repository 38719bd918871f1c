/*
 * Parses the engine's command line into EngineOptions and derives the instance name from argv[0]
 * and the host id.
 */
#include "EngineOptions.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace Morvane {

std::string EngineOptions::InstanceName() const
{
    // Both separators count, so "C:\x\Morvane.exe" with host id 9 gives
    // "Morvane.exe.version=1.hostid=9".
    const std::size_t slash = programName.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? programName : programName.substr(slash + 1);
    return file + ".version=1.hostid=" + std::to_string(hostId);
}

plat::Result<EngineOptions> EngineOptions::Parse(int argc, const char* const* argv)
{
    using Failure = plat::Result<EngineOptions>;
    EngineOptions options;
    options.programName = argc > 0 ? argv[0] : "Morvane.exe";
    // Read before the loop, so a --transcript on the command line overrides the environment.
    if (const char* transcript = std::getenv("MORVANE_TRANSCRIPT"))
        options.transcript = transcript;

    bool hostIdSeen = false;
    // Options are consumed in pairs: each takes exactly one value, and a repeated option keeps its
    // last value.
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (i + 1 == argc)
            return Failure::Failure("option " + std::string(option) + " needs a value");
        const std::string_view value = argv[++i];
        if (option == "--host_id") {
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), options.hostId);
            // Rejects trailing text such as "9x", a leading sign, values beyond 32 bits, and 0.
            if (error != std::errc() || end != value.data() + value.size() || options.hostId == 0)
                return Failure::Failure("--host_id needs a positive number, not '" + std::string(value) + "'");
            hostIdSeen = true;
        } else if (option == "--verify_key") {
            options.verifyKey = value;
        } else if (option == "--product") {
            options.product = value;
        } else if (option == "--transcript") {
            options.transcript = value;
        } else {
            return Failure::Failure("unknown option " + std::string(option));
        }
    }
    if (!hostIdSeen || options.verifyKey.empty())
        return Failure::Failure("usage: Morvane.exe --host_id N --verify_key KEY [--product PATH] [--transcript FILE] "
                                "(see --help)");
    return options;
}

}  // namespace Morvane
