// A stand-in for the runner program in the launcher tests: it keeps the launch contract
// (instance lock, ready event, exit when the host's verify-key lock is gone) and writes
// what it was given to $FAKE_RUNNER_LOG. With FAKE_RUNNER_MODE=silent it never says ready;
// with FAKE_RUNNER_MODE=exit it ends during start-up with exit status 7.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/RunnerLauncher.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/NamedLock.h"

int main(int argc, char** argv)
{
    std::string hostId;
    std::string verifyKey;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--host_id") == 0)
            hostId = argv[i + 1];
        if (std::strcmp(argv[i], "--verify_key") == 0)
            verifyKey = argv[i + 1];
    }
    const std::string instance =
        VornClient::CRunnerLauncher::InstanceName(argv[0], static_cast<std::uint32_t>(std::stoul(hostId)));
    auto instanceLock = plat::NamedLock::Open(instance);
    if (!instanceLock || !instanceLock->TryAcquire())
        return 3;

    const std::string mode = std::getenv("FAKE_RUNNER_MODE") ? std::getenv("FAKE_RUNNER_MODE") : "";
    if (mode == "exit")
        return 7;

    if (const char* log = std::getenv("FAKE_RUNNER_LOG")) {
        std::ofstream out(log);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << "\n";
        out << "cwd=" << std::filesystem::current_path().string() << "\n";
        out << "verify_held=" << plat::NamedLock::Exists(verifyKey) << "\n";
    }
    if (mode != "silent") {
        auto ready = plat::NamedEvent::OpenOrCreate(VornClient::CRunnerLauncher::ReadyEventName(instance));
        if (!ready || !ready->Set())
            return 4;
    }
    while (plat::NamedLock::Exists(verifyKey))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}
