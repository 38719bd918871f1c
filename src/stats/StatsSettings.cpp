/*
 * Fills the settings from the build's address macros and the platform's connection check and
 * machine id. The transport is set only in sending builds, so in any other build CanSend fails.
 */
#include "stats/StatsSettings.h"

#include "plat/sys/InternetState.h"
#include "plat/sys/MachineId.h"

namespace Common {

StatsSettings StatsSettings::FromBuild()
{
    StatsSettings settings;
    settings.scriptHost = TALVEN_STATS_SCRIPT_HOST;
    settings.logHost = TALVEN_STATS_LOG_HOST;
    settings.experienceBase = TALVEN_STATS_EXPERIENCE_BASE;
#if TALVEN_STATS_SENDS
    settings.http.transport = HttpGet;
#endif
    settings.connected = plat::InternetConnected;
    settings.machineId = plat::MachineId();
    return settings;
}

}  // namespace Common
