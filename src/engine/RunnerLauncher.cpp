#include "engine/RunnerLauncher.h"

#include <cerrno>
#include <filesystem>

#include "diag/LogWriter.h"
#include "ipc/RandomString.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/Process.h"
#include "plat/sys/QuitRequest.h"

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

std::string CRunnerLauncher::LaunchLockName(const std::string& instanceName)
{
    return instanceName + ".launch";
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

Common::CWriter* CRunnerLauncher::Log() const
{
    return log_ ? log_ : Common::GetLogWriter();
}

bool CRunnerLauncher::LaunchRunner(const std::string& runnerPath, const std::string& programPath)
{
    const std::string instance = InstanceName(runnerPath, hostId_);
    runnerVersion_ = plat::FileVersion(runnerPath);
    // Held until this launch is over. Should another instance keep it for longer than any
    // launch takes, it is stuck, and this one goes on without its turn.
    auto launchLock = plat::NamedLock::Open(LaunchLockName(instance));
    if (launchLock && !launchLock->TryAcquireFor(readyTimeout_ + kTerminateTimeout))
        Common::WriteError(Log(), "another instance has been launching %s for too long; launching anyway",
                           runnerPath.c_str());
    if (plat::NamedLock::Exists(instance)) {
        Record(runnerPath, programPath);
        return true;
    }

    const std::string verifyKey = Common::RandomString(kVerifyKeyLength);
    auto verifyLock = plat::NamedLock::Open(verifyKey);
    if (verifyKey.empty() || !verifyLock || !verifyLock->TryAcquire()) {
        Common::WriteError(Log(), "cannot hold the verify key lock: %s",
                           verifyLock ? "taken" : verifyLock.Error().c_str());
        return false;
    }
    // Held, never released, until the process ends: the engine watches it to know we live.
    verifyLocks_.push_back(std::move(*verifyLock));

    auto ready = plat::NamedEvent::OpenOrCreate(ReadyEventName(instance));
    if (!ready) {
        Common::WriteError(Log(), "%s", ready.Error().c_str());
        return false;
    }
    // A signal left over from an engine whose host never waited must not pass for this one's.
    while (ready->Wait(std::chrono::milliseconds::zero()) == plat::NamedEvent::WaitResult::Signalled) {
    }

    const std::string commandLine = CommandLine(hostId_, verifyKey, programPath);
    std::error_code ignored;
    const std::string folder = std::filesystem::current_path(ignored).string();
    // The engine is ours: under a carried runtime it runs on the carried libraries too.
    auto engine = plat::Process::Spawn(runnerPath, commandLine, folder, plat::ChildEnvironment::kRuntime);
    if (!engine) {
        const int error = errno;
        Common::WriteError(Log(), "CreateProcess Fail[errno=%d]\nRunnerCmd: %s", error, commandLine.c_str());
        return false;
    }
    Record(runnerPath, programPath);
    if (engineStartReport_)
        engineStartReport_();
    return AwaitReady(*ready, std::move(*engine), instance);
}

bool CRunnerLauncher::AwaitReady(plat::NamedEvent& ready, plat::Process engine, const std::string& instance)
{
    // The event cannot be waited on together with the process, so the wait is cut in slices
    // and the engine looked at between them: an engine that ends before it is ready has
    // failed, and waiting on would only cost the user the whole time limit.
    constexpr std::chrono::milliseconds kSlice {10};
    const std::string runner = runnerPath_;
    const auto deadline = std::chrono::steady_clock::now() + readyTimeout_;
    for (;;) {
        if (plat::QuitRequested()) {
            // Asked to end: the engine sees this host go (the verify key's lock) and ends too.
            children_.Adopt(std::move(engine));
            return false;
        }
        const auto waited = ready.Wait(kSlice);
        if (waited != plat::NamedEvent::WaitResult::TimedOut) {
            const bool signalled = waited == plat::NamedEvent::WaitResult::Signalled;
            if (!signalled)
                Common::WriteError(Log(), "cannot wait for %s to be ready", runner.c_str());
            children_.Adopt(std::move(engine), [this, runner](int pid, int exitCode) {
                Common::WriteError(Log(), "%s (process %d) ended [exit status %d]", runner.c_str(), pid, exitCode);
            });
            return signalled;
        }
        if (const auto exitCode = engine.Wait(std::chrono::milliseconds::zero())) {
            // Refused because another engine came first: that one serves every host.
            if (plat::NamedLock::Exists(instance))
                return true;
            Common::WriteError(Log(), "%s ended during start-up [exit status %d]", runner.c_str(), *exitCode);
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            Common::WriteError(Log(), "%s is not ready after %lld ms", runner.c_str(),
                               static_cast<long long>(readyTimeout_.count()));
            children_.Adopt(std::move(engine));
            return false;
        }
    }
}

void CRunnerLauncher::TerminateRunner(const std::string& runnerPath)
{
    const std::string& path = runnerPath.empty() ? runnerPath_ : runnerPath;
    const auto found = plat::Process::FindByExecutable(path);
    if (found.empty())
        return;
    // The retry that follows must find the instance lock free, so the engine is waited for.
    if (!plat::Process::Terminate(found.front()) ||
        !plat::Process::WaitForEnd(found.front(), kTerminateTimeout))
        Common::WriteError(Log(), "cannot end %s (process %d)", path.c_str(), found.front());
}

void CRunnerLauncher::RemoveEndedEngine(const std::string& runnerPath)
{
    const std::string& path = runnerPath.empty() ? runnerPath_ : runnerPath;
    if (path.empty())
        return;
    auto instance = plat::NamedLock::Open(InstanceName(path, hostId_));
    if (!instance || !instance->TryAcquire())
        return;
    Common::RemoveEndedServer(hostId_, {}, true);
    instance->Release();
}

}  // namespace VornClient
