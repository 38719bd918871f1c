#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "stats/HttpGet.h"

namespace Common {

// Where and how the statistics send. Nothing is sent unless all three addresses and the
// transport are set.
struct StatsSettings {
    // "scheme://host[:port]" of the analytics service's script and picture servers.
    std::string scriptHost;
    std::string logHost;
    // The usage-experience site's base address, ending with "/".
    std::string experienceBase;

    std::chrono::milliseconds startDelay {10000};
    std::chrono::milliseconds sendPause {500};
    std::chrono::milliseconds offlinePause {1000};
    std::size_t capacity = 256;
    HttpOptions http;
    // Asked before each event is sent.
    std::function<bool()> connected;
    std::uint32_t machineId = 0;

    bool CanSend() const
    {
        return !scriptHost.empty() && !logHost.empty() && !experienceBase.empty() && http.transport;
    }

    // The addresses this program was built with, the platform's connection state and
    // machine id.
    static StatsSettings FromBuild();
};

}  // namespace Common
