#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/sys/ChildReaper.h"
#include "plat/sys/NamedLock.h"

namespace Common {
class CWriter;
}

namespace plat {
class NamedEvent;
class Process;
}

namespace VornClient {

// Starts the runner engine and waits until it is ready, or finds it running; ends a stuck
// one before the start-up's second attempt.
class CRunnerLauncher {
public:
    static constexpr std::uint32_t kHostId = 9;
    static constexpr int kInstanceVersion = 1;
    static constexpr const char* kHostVersion = "0.0.1.18607";
    static constexpr std::size_t kVerifyKeyLength = 12;
    // A broken engine must end in the start failure message, not in a window that hangs.
    static constexpr std::chrono::milliseconds kReadyTimeout {30000};
    // How long a stuck engine may take to go once it has been told to end.
    static constexpr std::chrono::milliseconds kTerminateTimeout {2000};

    // The process-wide launcher: its verify-key locks live as long as the process.
    static CRunnerLauncher& Instance();

    explicit CRunnerLauncher(std::uint32_t hostId = kHostId,
                             std::chrono::milliseconds readyTimeout = kReadyTimeout);
    CRunnerLauncher(const CRunnerLauncher&) = delete;
    CRunnerLauncher& operator=(const CRunnerLauncher&) = delete;

    // The file name of "<runner path>.version=1.hostid=<host id>".
    static std::string InstanceName(const std::string& runnerPath, std::uint32_t hostId);
    static std::string ReadyEventName(const std::string& instanceName);
    // The lock that hosts hold while they launch the engine of `instanceName`, so that
    // instances started together take turns instead of racing for the engine and its event.
    static std::string LaunchLockName(const std::string& instanceName);
    // " --host_id 9 --verify_key KEY --product "PATH"", the product path quoted so that
    // splitting gives it back whatever it holds.
    static std::string CommandLine(std::uint32_t hostId, const std::string& verifyKey,
                                   const std::string& programPath);

    // True when the engine is up: already running (nothing is started then), or started
    // and ready within the time limit. An engine that ends before it is ready fails the
    // launch at once.
    bool LaunchRunner(const std::string& runnerPath, const std::string& programPath);
    // Ends the first running process started from `runnerPath` (the path of the last launch
    // when empty), also when its file has since been replaced by a new unpack, and waits
    // until it is gone.
    void TerminateRunner(const std::string& runnerPath = {});
    // Removes the queue and address block an engine that has ended (killed, crashed) left
    // behind, unless an engine holds the instance lock again. Taking that lock for the time
    // of the removal keeps a new engine from publishing its own meanwhile.
    void RemoveEndedEngine(const std::string& runnerPath = {});

    // Told whenever a new engine process was created (usage statistics).
    void SetEngineStartReport(std::function<void()> report) { engineStartReport_ = std::move(report); }
    // Where failures are written (the process-wide log unless set).
    void SetLogWriter(Common::CWriter* writer) { log_ = writer; }

    const std::string& RunnerPath() const { return runnerPath_; }
    // The runner file's version "a.b.c.d" as the last launch read it; empty without one.
    const std::string& RunnerVersion() const { return runnerVersion_; }
    const std::string& ProgramPath() const { return programPath_; }

private:
    void Record(const std::string& runnerPath, const std::string& programPath);
    // Waits for the ready event while watching the engine.
    bool AwaitReady(plat::NamedEvent& ready, plat::Process engine, const std::string& instance);
    Common::CWriter* Log() const;

    const std::uint32_t hostId_;
    const std::chrono::milliseconds readyTimeout_;
    std::vector<plat::NamedLock> verifyLocks_;
    std::string runnerPath_;
    std::string programPath_;
    std::string runnerVersion_;
    std::function<void()> engineStartReport_;
    Common::CWriter* log_ = nullptr;
    // Engines we started are our children: whenever one ends, it is collected.
    plat::ChildReaper children_;
};

}  // namespace VornClient
