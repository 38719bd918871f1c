#pragma once

#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "stats/EventAddress.h"
#include "stats/EventQueue.h"
#include "stats/StatsSettings.h"

namespace Common {

// Reports the program's two usage events in the background: events are queued here and
// sent by one thread, paced, and only while there is a connection. Nothing is ever shown
// and no failure reaches the caller.
class CStatistics {
public:
    static constexpr const char* kCreationToken = "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    static constexpr const char* kEngineStartToken = "7c6b5a4938271605f4e3d2c1b0a9f8e7";

    // Starts the sending thread when the settings say where to send.
    explicit CStatistics(StatsSettings settings);
    // Stops the sending thread; events still queued are dropped.
    ~CStatistics();
    CStatistics(const CStatistics&) = delete;
    CStatistics& operator=(const CStatistics&) = delete;

    // The process-wide object with the build's settings, created on first use.
    static CStatistics& Instance();

    // The runner engine process was created; from now on events carry the engine-start token.
    void ReportEngineStart();
    // The user asked to run a macro.
    void ReportMacroRun();
    // The runner engine's file version, sent with every later event.
    void SetRunnerVersion(std::string version);
    void Stop();

private:
    void Report(std::string_view code);
    std::string SiteToken();
    void Run(std::stop_token stop);

    const StatsSettings settings_;
    std::mutex mutex_;  // guards siteToken_ and parameters_
    std::string siteToken_ = kCreationToken;
    EventParameters parameters_;
    CEventQueue queue_;
    std::jthread thread_;  // last: it starts after everything it uses exists
};

}  // namespace Common
