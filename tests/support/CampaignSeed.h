#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace test {

// The seed of a campaign of random faults: TALVEN_FAULT_SEED when it holds a number (to
// replay a run that failed), else a fresh one. Printed either way, so that every failure
// can be replayed.
inline std::uint32_t CampaignSeed(const char* campaign)
{
    std::uint32_t seed = std::random_device {}();
    if (const char* given = std::getenv("TALVEN_FAULT_SEED"); given && *given) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(given, &end, 10);
        if (*end == '\0')
            seed = static_cast<std::uint32_t>(value);
    }
    std::printf("%s: seed %u (replay with TALVEN_FAULT_SEED=%u)\n", campaign, seed, seed);
    std::fflush(stdout);
    return seed;
}

}  // namespace test
