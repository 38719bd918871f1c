// A host without a window for the start-up tests: packed by talven-pack in place of talven,
// it unpacks its package and brings the engine up through StartEngine, as the main window
// does, under the host id it is given.
// Usage: StartUpHost HOST_ID [GO_FILE [HOLD_FILE]]: it starts once GO_FILE exists (so that
// several start at one instant), prints what happened, and keeps its engine link until
// HOLD_FILE is gone.
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "app/MacroList.h"
#include "engine/EngineStart.h"
#include "engine/MacroHelper.h"
#include "engine/RunnerLauncher.h"
#include "plat/sys/FileAttributes.h"
#include "plat/sys/ProgramValues.h"

namespace {

void WaitWhile(const std::string& file, bool exists)
{
    while (!file.empty() && plat::FileExists(file) == exists)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    const auto hostId = static_cast<std::uint32_t>(std::stoul(argv[1]));
    WaitWhile(argc > 2 ? argv[2] : "", false);
    if (!plat::FixProgramValues())
        return 2;

    const auto start = std::chrono::steady_clock::now();
    CMacroList package;
    for (const LostPart& lost : package.LostParts())
        std::printf("lost: %s\n", lost.Describe().c_str());
    VornClient::CRunnerLauncher launcher(hostId);
    VornClient::CMacroHelper helper(hostId);
    const VornClient::EngineStartUi ui {[](const std::string&) { std::printf("start failure shown\n"); }};
    std::uint32_t stopAllHotkey = 0;
    const bool started = VornClient::StartEngine(package, stopAllHotkey, ui, helper, launcher);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("runner version: %s\n", launcher.RunnerVersion().c_str());
    std::printf("macros added: %zu\n", helper.Macros().size());
    std::printf("engine %s after %lld ms\n", started ? "started" : "failed", static_cast<long long>(elapsed.count()));
    std::fflush(stdout);

    WaitWhile(argc > 3 ? argv[3] : "", true);
    return started ? 0 : 1;
}
