#pragma once

#include <cstdint>
#include <string>

#include "plat/sys/Result.h"

namespace Morvane {

// The engine's command line: "--host_id 9 --verify_key KEY --product PATH", and for
// tests and users who want to watch the conversation "--transcript FILE". Since the host's
// command line is fixed, MORVANE_TRANSCRIPT=FILE in the environment stands in for it.
struct EngineOptions {
    std::string programName;  // argv[0]: names the instance lock and the ready event
    std::uint32_t hostId = 0;
    std::string verifyKey;
    std::string product;
    std::string transcript;

    // "Morvane.exe.version=1.hostid=9": the file name of argv[0] and the host id.
    std::string InstanceName() const;

    static plat::Result<EngineOptions> Parse(int argc, const char* const* argv);
};

}  // namespace Morvane
