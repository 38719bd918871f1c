#include "engine/RunnerLauncher.h"

#include <cerrno>
#include <filesystem>

#include "diag/LogWriter.h"
#include "ipc/RandomString.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/Process.h"

namespace VornClient {

CRunnerLauncher& CRunnerLauncher::Instance()
{
    static CRunnerLauncher launcher;
    return launcher;
}

CRunnerLauncher::CRunnerLauncher(std::uint32_t hostId, std::chrono::milliseconds readyTimeout)
    : hostId_(hostId), readyTimeout_(readyTimeout)
{
}

std::string CRunnerLauncher::InstanceName(const std::string& runnerPath, std::uint32_t hostId)
{
    const std::string full = runnerPath + ".version=" + std::to_string(kInstanceVersion) +
                             ".hostid=" + std::to_string(hostId);
    const auto slash = full.find_last_of("/\\");
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

std::string CRunnerLauncher::ReadyEventName(const std::string& instanceName)
{
    return "Global\\Event_" + instanceName;
}

std::string CRunnerLauncher::CommandLine(std::uint32_t hostId, const std::string& verifyKey,
                                         const std::string& programPath)
{
    return " --host_id " + std::to_string(hostId) + " --verify_key " + verifyKey + " --product " +
           plat::QuoteArgument(programPath);
}

void CRunnerLauncher::Record(const std::string& runnerPath, const std::string& programPath)
{
    runnerPath_ = runnerPath;
    programPath_ = programPath;
}

bool CRunnerLauncher::LaunchRunner(const std::string& runnerPath, const std::string& programPath)
{
    const std::string instance = InstanceName(runnerPath, hostId_);
    runnerVersion_ = plat::FileVersion(runnerPath);
    if (plat::NamedLock::Exists(instance)) {
        Record(runnerPath, programPath);
        return true;
    }

    const std::string verifyKey = Common::RandomString(kVerifyKeyLength);
    auto verifyLock = plat::NamedLock::Open(verifyKey);
    if (verifyKey.empty() || !verifyLock || !verifyLock->TryAcquire()) {
        Common::WriteError(Common::GetLogWriter(), "cannot hold the verify key lock: %s",
                           verifyLock ? "taken" : verifyLock.Error().c_str());
        return false;
    }
    // Held, never released, until the process ends: the engine watches it to know we live.
    verifyLocks_.push_back(std::move(*verifyLock));

    auto ready = plat::NamedEvent::OpenOrCreate(ReadyEventName(instance));
    if (!ready) {
        Common::WriteError(Common::GetLogWriter(), "%s", ready.Error().c_str());
        return false;
    }
    // A signal left over from an engine whose host never waited must not pass for this one's.
    while (ready->Wait(std::chrono::milliseconds::zero()) == plat::NamedEvent::WaitResult::Signalled) {
    }

    const std::string commandLine = CommandLine(hostId_, verifyKey, programPath);
    std::error_code ignored;
    const std::string folder = std::filesystem::current_path(ignored).string();
    auto engine = plat::Process::Spawn(runnerPath, commandLine, folder);
    if (!engine) {
        const int error = errno;
        Common::WriteError(Common::GetLogWriter(), "CreateProcess Fail[errno=%d]\nRunnerCmd: %s",
                           error, commandLine.c_str());
        return false;
    }
    Record(runnerPath, programPath);
    if (engineStartReport_)
        engineStartReport_();
    return ready->Wait(readyTimeout_) == plat::NamedEvent::WaitResult::Signalled;
}

void CRunnerLauncher::TerminateRunner(const std::string& runnerPath)
{
    const auto found = plat::Process::FindByExecutable(runnerPath.empty() ? runnerPath_ : runnerPath);
    if (!found.empty())
        plat::Process::Terminate(found.front());
}

}  // namespace VornClient
