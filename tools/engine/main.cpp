// Morvane.exe, the reference runner engine: started by a host with
// "--host_id 9 --verify_key KEY --product PATH", it serves every host of the user that
// registers, until that host's verify-key lock is gone and no registered host is left.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string_view>
#include <thread>

#include "EngineLog.h"
#include "EngineOptions.h"
#include "EngineServer.h"
#include "RecordCommand.h"
#include "TalvenVersion.h"
#include "Transcript.h"
#include "X11Desktop.h"
#include "gui/GuiLoop.h"
#include "gui/SetupWindowList.h"
#include "script/MacroFileCheck.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/Folders.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/NamedLock.h"
#ifdef MORVANE_TEST_HOOKS
#include "EngineTestHooks.h"
#endif

// The host reads this note as the runner's version.
TALVEN_FILE_VERSION(TALVEN_VERSION_MAJOR, TALVEN_VERSION_MINOR, TALVEN_VERSION_PATCH, TALVEN_VERSION_TWEAK);

namespace {

// Exit codes.
constexpr int kExitDone = 0;
constexpr int kExitMistakes = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAlreadyRunning = 3;
constexpr int kExitNoHost = 5;
constexpr int kExitStartFailed = 6;

// Returns once nobody holds the host's verify-key lock any more.
void WaitForHostToLeave(plat::NamedLock& verify, const std::string& name, Morvane::CEngineLog& log)
{
    if (auto acquired = verify.Acquire(); acquired)
        return;
    else
        log.Write("cannot wait on the verify-key lock (" + acquired.Error() + "); watching it instead");
    while (plat::NamedLock::Exists(name))
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("Morvane.exe %s\n", plat::RunningFileVersion().c_str());
        return kExitDone;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::fwrite(Morvane::kEngineUsage.data(), 1, Morvane::kEngineUsage.size(), stdout);
        return kExitDone;
    }
    if (argc >= 2 && std::string_view(argv[1]) == "--record")
        return Morvane::RunRecordCommand(argc, argv);
    if (argc >= 2 && std::string_view(argv[1]) == "--check") {
        if (argc == 2) {
            std::fprintf(stderr, "Morvane.exe: --check needs at least one macro file\n");
            return kExitUsage;
        }
        bool clean = true;
        for (int i = 2; i < argc; ++i) {
            for (const std::string& mistake : Morvane::CheckMacroFile(argv[i])) {
                std::printf("%s\n", mistake.c_str());
                clean = false;
            }
        }
        return clean ? kExitDone : kExitMistakes;
    }
    auto options = Morvane::EngineOptions::Parse(argc, argv);
    if (!options) {
        std::fprintf(stderr, "Morvane.exe: %s\n", options.Error().c_str());
        return kExitUsage;
    }
    Morvane::CEngineLog log(plat::TempFolder());

    const std::string instanceName = options->InstanceName();
    auto instance = plat::NamedLock::Open(instanceName);
    if (!instance || !instance->TryAcquire()) {
        log.Write("another engine runs as " + instanceName + "; this one ends");
        return kExitAlreadyRunning;
    }
    auto verify = plat::NamedLock::Open(options->verifyKey);
    if (!verify || verify->TryAcquire()) {
        log.Write("no host holds the verify key; the engine ends");
        return kExitNoHost;
    }

    Morvane::CTranscript transcript(options->transcript);
    const auto desktop = Morvane::OpenX11Desktop(log);
    // Settings windows are drawn on the display the engine types on. The main thread runs
    // their loop, and Qt starts only with the first window.
    std::optional<Morvane::CGuiLoop> gui;
    std::optional<Morvane::CSetupWindowList> windows;
    if (desktop) {
        gui.emplace(log);
        windows.emplace(*gui, log);
    }
    Morvane::CEngineServer server(*options, log, transcript, desktop.get(), windows ? &*windows : nullptr);
#ifdef MORVANE_TEST_HOOKS
    Morvane::InstallTestHooks(server, log);
#endif
    if (auto started = server.Start(); !started) {
        log.Write("the engine cannot start: " + started.Error());
        return kExitStartFailed;
    }
    auto ready = plat::NamedEvent::OpenOrCreate("Global\\Event_" + instanceName);
    if (!ready) {
        log.Write("cannot open the ready event: " + ready.Error());
        return kExitStartFailed;
    }
    if (auto set = ready->Set(); !set) {
        log.Write("cannot signal the ready event: " + set.Error());
        return kExitStartFailed;
    }
    log.Write("ready");

    // The engine ends once the host that started it has gone and no other host is left.
    const auto waitForTheEnd = [&] {
        WaitForHostToLeave(*verify, options->verifyKey, log);
        log.Write("the launching host's verify-key lock is gone");
        server.WaitUntilNoHostIsLeft();
        log.Write("no host is left; the engine ends");
    };
    if (gui) {
        std::thread waiter([&] {
            waitForTheEnd();
            gui->Quit();
        });
        gui->Run();
        waiter.join();
    } else {
        waitForTheEnd();
    }
    server.Shutdown();
    return kExitDone;
}
