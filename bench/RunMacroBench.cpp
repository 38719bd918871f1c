// A macro run request through the reference engine (RunMacro: the host's request, the
// engine's answer) against the transport's bare round trip, a Boost queue ping-pong between
// two processes, measured alternately in the same run (p50, p99). Every run request starts
// a new run of a one-millisecond macro, which is given time to end before the next one
// (that time is not measured). The engine runs with private temporary, data and runtime
// folders, logs to standard error, and ends by itself when the benchmark lets go of its
// verify key.
// Run from a Release build without arguments (2>/dev/null hides the engine's log); the
// program starts itself again as the peer.
#include <boost/interprocess/shared_memory_object.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "RoundTrip.h"
#include "engine/MacroHelper.h"
#include "engine/RunnerLauncher.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/Process.h"
#include "plat/sys/UserIdentity.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kMacro = "@id bench\n@name Bench\ndelay 1\n";
constexpr int kRuns = 300;
// Long enough for a run to be confirmed, to wait its millisecond and to end.
constexpr auto kRunEnd = 15ms;

double Micros(bench::Clock::duration duration)
{
    return std::chrono::duration<double, std::micro>(duration).count();
}

// Folders of the benchmark's own, set before anything looks them up.
fs::path PrivateFolders()
{
    const fs::path root = fs::temp_directory_path() / ("talven-runmacro-bench-" + std::to_string(std::random_device{}()));
    for (const char* folder : {"temp", "data/Talven", "runtime"}) {
        fs::create_directories(root / folder);
        fs::permissions(root / folder, fs::perms::owner_all);
    }
    setenv("TMPDIR", (root / "temp").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("MORVANE_TRANSCRIPT");
    return root;
}

int RunAll()
{
    const fs::path root = PrivateFolders();
    const std::string runner = (root / "data/Talven/Morvane.exe").string();
    fs::copy_file(MORVANE_EXE, runner);
    std::ofstream(root / "temp/bench.txt") << kMacro;
    // Far from the host id of a real engine, so that none is met.
    const std::uint32_t hostId = 1000 + std::random_device{}() % 50000;

    bench::Latency run;
    bench::Latency bare;
    {
        VornClient::CRunnerLauncher launcher(hostId, 30s);
        VornClient::CMacroHelper helper(hostId);
        helper.SetRunner({[&] { return launcher.LaunchRunner(runner, bench::Self()); },
                          [&] { launcher.TerminateRunner(runner); }});
        if (!helper.Start(4, 0x7B) || !helper.AddMacro((root / "temp/bench.txt").string(), false)) {
            std::fprintf(stderr, "bench: the engine did not start\n");
            return 1;
        }
        bench::BareQueues queues;
        std::vector<char> buffer(Common::kQueueMessageSize);
        const std::vector<char> request(64 + Common::kPackHeaderSize, 1);
        std::vector<double> runMicros;
        std::vector<double> bareMicros;
        int failed = 0;
        for (int i = 0; i < kRuns; ++i) {
            auto start = bench::Clock::now();
            queues.RoundTrip(request.data(), request.size(), buffer);
            bareMicros.push_back(Micros(bench::Clock::now() - start));
            start = bench::Clock::now();
            failed += helper.RunMacro("bench") ? 0 : 1;
            runMicros.push_back(Micros(bench::Clock::now() - start));
            std::this_thread::sleep_for(kRunEnd);
        }
        if (failed > 0)
            std::fprintf(stderr, "bench: %d of %d run requests were refused\n", failed, kRuns);
        run = {bench::Percentile(runMicros, 0.5), bench::Percentile(runMicros, 0.99)};
        bare = {bench::Percentile(bareMicros, 0.5), bench::Percentile(bareMicros, 0.99)};
    }

    // Without its host's verify key the engine ends; what it leaves is removed.
    for (int i = 0; i < 50 && !plat::Process::FindByExecutable(runner).empty(); ++i)
        std::this_thread::sleep_for(100ms);
    for (int pid : plat::Process::FindByExecutable(runner))
        plat::Process::Terminate(pid);
    boost::interprocess::shared_memory_object::remove(Common::ServerAddressName(plat::LoginName(), hostId).c_str());
    plat::NamedEvent::Remove(VornClient::CRunnerLauncher::ReadyEventName(
        VornClient::CRunnerLauncher::InstanceName(runner, hostId)));
    fs::remove_all(root);

    std::printf("%-34s %12s %12s %8s\n", "benchmark", "RunMacro", "bare queue", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "round trip p50 (us)", run.p50, bare.p50, run.p50 / bare.p50);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "round trip p99 (us)", run.p99, bare.p99, run.p99 / bare.p99);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (int status = 0; bench::RunPeer(argc, argv, status))
        return status;
    return RunAll();
}
