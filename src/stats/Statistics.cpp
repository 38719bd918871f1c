/*
 * Collects usage events from any thread and sends them on one background thread. Report builds
 * each event's address at once, under the mutex, and puts it in the bounded queue. Run takes the
 * addresses one at a time, checks the connection, reads the current site token and hands both to
 * CStaticHelp. The mutex guards only the token and the parameters, which callers change while the
 * thread reads them.
 */
#include "stats/Statistics.h"

#include "stats/Pause.h"
#include "stats/StaticHelp.h"

namespace Common {

// queue_ is built from settings_.capacity, which works because settings_ is declared before it and
// is already set.
CStatistics::CStatistics(StatsSettings settings) : settings_(std::move(settings)), queue_(settings_.capacity)
{
    parameters_.machineId = settings_.machineId;
    // Without a thread, Report queues nothing, so a build that cannot send keeps no events.
    if (settings_.CanSend())
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

CStatistics::~CStatistics()
{
    Stop();
}

CStatistics& CStatistics::Instance()
{
    static CStatistics statistics(StatsSettings::FromBuild());
    return statistics;
}

void CStatistics::ReportEngineStart()
{
    {
        std::lock_guard lock(mutex_);
        siteToken_ = kEngineStartToken;
    }
    Report(kEngineStartCode);
}

void CStatistics::ReportMacroRun()
{
    Report(kMacroRunCode);
}

void CStatistics::SetRunnerVersion(std::string version)
{
    std::lock_guard lock(mutex_);
    parameters_.runnerVersion = std::move(version);
}

void CStatistics::Stop()
{
    thread_.request_stop();
}

void CStatistics::Report(std::string_view code)
{
    if (!thread_.joinable())
        return;
    std::string address;
    {
        std::lock_guard lock(mutex_);
        address = EventAddress(settings_.experienceBase, code, parameters_);
    }
    // A full queue drops the event: statistics must never hold up the program.
    (void)queue_.TryPut(std::move(address));
}

std::string CStatistics::SiteToken()
{
    std::lock_guard lock(mutex_);
    return siteToken_;
}

void CStatistics::Run(std::stop_token stop)
{
    HttpOptions http = settings_.http;
    http.stop = stop;
    CStaticHelp helper(settings_.scriptHost, settings_.logHost, http);
    if (!PauseFor(stop, settings_.startDelay))
        return;
    while (!stop.stop_requested()) {
        std::optional<std::string> address = queue_.Take(stop);
        if (!address)
            return;
        if (settings_.connected && !settings_.connected()) {
            queue_.Requeue(std::move(*address));
            PauseFor(stop, settings_.offlinePause);
            continue;
        }
        // The token is read when the event is sent, not when it is reported, so events still
        // queued at engine start also go out with the new token.
        helper.SetSiteToken(SiteToken());
        // A failed event is dropped, not queued again.
        (void)helper.SendEvent(*address);
        queue_.Release();
        PauseFor(stop, settings_.sendPause);
    }
}

}  // namespace Common
