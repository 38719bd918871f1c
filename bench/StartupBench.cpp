// The packed demo on a private X display against a bare frameless window, in one run, in
// both of its forms: self-contained (the runtime it carries, unpacked into a cache) and small
// (the libraries installed on the system):
//   start-up: exec to the first paint of the main window, with the engine already running
//             (a second instance of the program), against exec to the first paint of the
//             bare window; the first instance, which also starts the engine, is shown apart;
//             the self-contained program's very first start, which unpacks its runtime
//             into an empty cache, too
//   memory:   resident memory of the idle program against the idle bare window (the
//             engine's own beside it)
//   wake-ups: context switches per second of every thread of the idle program and its
//             engine together, with every page of the demo, over 10 s
//   size:     the packed demo's file in each form
// The load average is printed beside the figures: on a busy machine the times spread.
// Usage: startup_bench [rounds]   (default 3; a Release build)
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <optional>
#include <thread>
#include <vector>

#include "PackedProgram.h"
#include "ProcessStats.h"
#include "Samples.h"
#include "XDrive.h"
#include "support/PrivateDisplay.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using bench::Fastest;
using bench::Median;
using bench::Milliseconds;
using Clock = std::chrono::steady_clock;

constexpr auto kSettle = 2s;
constexpr auto kIdleWindow = 10s;

// Waits for a shown window of `pid` with something painted in it (Xvfb's screen is black
// where nothing was drawn); the time from `start`, or empty after 60 s.
std::optional<Clock::duration> TimeToFirstPaint(const xdrive::Display& display, int pid, Clock::time_point start)
{
    const auto deadline = start + 60s;
    while (Clock::now() < deadline) {
        for (const xdrive::WindowInfo& window : display.WindowsOf(pid)) {
            if (!window.viewable || window.overrideRedirect || window.box.width < 100)
                continue;
            // A few points spread over the window: any colour means it has painted.
            for (const auto& [fx, fy] : {std::pair{0.5, 0.05}, {0.25, 0.5}, {0.5, 0.5}, {0.75, 0.9}}) {
                const xdrive::Box point{window.box.x + static_cast<int>(window.box.width * fx),
                                        window.box.y + static_cast<int>(window.box.height * fy), 1, 1};
                const auto pixel = display.Capture(point);
                if (pixel.size() == 4 && (pixel[0] | pixel[1] | pixel[2]) != 0)
                    return Clock::now() - start;
            }
        }
        std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
}

void End(plat::Process& process)
{
    ::kill(process.Id(), SIGTERM);
    if (!process.Wait(10s)) {
        process.Terminate();
        process.Wait(5s);
    }
}


// The system's load average over the last minute, as /proc/loadavg gives it.
std::string LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one;
    file >> one;
    return one.empty() ? "?" : one;
}

struct FormFigures {
    std::vector<double> coldMs, warmMs, hostKiB, engineKiB, wakeUps;
};

// One round of a packed form: the first instance (starting the engine) and a second one
// (finding it), the idle memory and wake-ups. False when a window did not paint.
bool MeasureForm(e2e::PackedProgram& program, const xdrive::Display& display, const std::string& displayName,
                 bool measureIdle, FormFigures& figures)
{
    auto start = Clock::now();
    if (!program.Start(displayName))
        return false;
    const auto cold = TimeToFirstPaint(display, program.Pid(), start);
    // The engine is left to finish with the first instance's pages: the second one's start
    // is the start of a program whose engine waits for it.
    std::this_thread::sleep_for(kSettle);
    start = Clock::now();
    auto second = program.StartAgain();
    if (!second)
        return false;
    const auto warm = TimeToFirstPaint(display, second->Id(), start);
    End(*second);
    if (!cold || !warm) {
        std::fprintf(stderr, "startup_bench: a window did not paint within 60 s\n");
        return false;
    }
    figures.coldMs.push_back(Milliseconds(*cold));
    figures.warmMs.push_back(Milliseconds(*warm));

    std::this_thread::sleep_for(kSettle);
    const auto engines = program.EngineProcesses();
    if (engines.size() != 1) {
        std::fprintf(stderr, "startup_bench: %zu engines\n", engines.size());
        return false;
    }
    figures.hostKiB.push_back(static_cast<double>(bench::ResidentKiB(program.Pid())));
    figures.engineKiB.push_back(static_cast<double>(bench::ResidentKiB(engines[0])));
    if (measureIdle) {
        const long before = bench::ContextSwitches(program.Pid()) + bench::ContextSwitches(engines[0]);
        std::this_thread::sleep_for(kIdleWindow);
        const long after = bench::ContextSwitches(program.Pid()) + bench::ContextSwitches(engines[0]);
        figures.wakeUps.push_back(static_cast<double>(after - before) /
                                  std::chrono::duration<double>(kIdleWindow).count());
    }
    End(program.Process());
    // The engine ends once its last host has gone; the next start starts a new one.
    test::WaitUntil([&] { return program.EngineProcesses().empty(); }, 20s, 20ms);
    return true;
}

double MiB(const std::string& path)
{
    std::error_code ignored;
    return static_cast<double>(std::filesystem::file_size(path, ignored)) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    test::PrivateDisplay server;
    if (!server.Get()) {
        std::fprintf(stderr, "startup_bench: no private X display (is Xvfb installed?)\n");
        return 1;
    }
    auto display = xdrive::Display::Open(server.Name());
    e2e::PackedProgram small(e2e::PackageChoice{.systemLibraries = true});
    e2e::PackedProgram standalone(e2e::PackageChoice{.ownCache = true});
    for (const e2e::PackedProgram* program : {&small, &standalone}) {
        if (!display || !program->PackError().empty()) {
            std::fprintf(stderr, "startup_bench: %s\n", program->PackError().c_str());
            return 1;
        }
    }
    const std::string bare = std::string(TALVEN_BINARY_DIR) + "/bench/bare_window";
    const std::string loadBefore = LoadAverage();

    std::vector<double> bareMs, bareKiB, firstMs;
    FormFigures smallFigures, standaloneFigures;
    for (int round = 0; round < rounds; ++round) {
        // The baseline.
        ::setenv("DISPLAY", server.Name().c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        auto start = Clock::now();
        auto baseline = plat::Process::Spawn(bare, std::vector<std::string>{});
        if (!baseline)
            return 1;
        const auto barePaint = TimeToFirstPaint(*display, baseline->Id(), start);
        if (!barePaint)
            return 1;
        bareMs.push_back(Milliseconds(*barePaint));
        std::this_thread::sleep_for(kSettle);
        bareKiB.push_back(static_cast<double>(bench::ResidentKiB(baseline->Id())));
        End(*baseline);

        // The self-contained program's very first start: the runtime is unpacked on the way.
        std::filesystem::remove_all(standalone.CacheFolder() + "talven");
        start = Clock::now();
        if (!standalone.Start(server.Name()))
            return 1;
        const auto first = TimeToFirstPaint(*display, standalone.Pid(), start);
        if (!first)
            return 1;
        firstMs.push_back(Milliseconds(*first));
        End(standalone.Process());
        test::WaitUntil([&] { return standalone.EngineProcesses().empty(); }, 20s, 20ms);

        if (!MeasureForm(small, *display, server.Name(), true, smallFigures) ||
            !MeasureForm(standalone, *display, server.Name(), false, standaloneFigures))
            return 1;
        std::printf("round %d: bare %.1f ms; small %.1f ms (engine running) / %.1f ms (starting it); "
                    "self-contained %.1f / %.1f ms, first start %.1f ms; resident bare %.0f KiB, small %.0f KiB, "
                    "self-contained %.0f KiB, engine %.0f KiB; idle %.1f wake-ups/s\n",
                    round + 1, bareMs.back(), smallFigures.warmMs.back(), smallFigures.coldMs.back(),
                    standaloneFigures.warmMs.back(), standaloneFigures.coldMs.back(), firstMs.back(), bareKiB.back(),
                    smallFigures.hostKiB.back(), standaloneFigures.hostKiB.back(), smallFigures.engineKiB.back(),
                    smallFigures.wakeUps.back());
    }

    std::printf("\nload average (1 min): %s before, %s after\n", loadBefore.c_str(), LoadAverage().c_str());
    std::printf("exec to first paint, engine running: small form median %.1f ms vs bare window %.1f ms = %.2fx "
                "(fastest %.1f vs %.1f = %.2fx; goal <= 2x)\n",
                Median(smallFigures.warmMs), Median(bareMs), Median(smallFigures.warmMs) / Median(bareMs),
                Fastest(smallFigures.warmMs), Fastest(bareMs), Fastest(smallFigures.warmMs) / Fastest(bareMs));
    std::printf("self-contained, runtime cached: median %.1f ms vs small form %.1f ms = %.2fx (fastest %.1f vs %.1f "
                "= %.2fx; goal <= 1.1x)\n",
                Median(standaloneFigures.warmMs), Median(smallFigures.warmMs),
                Median(standaloneFigures.warmMs) / Median(smallFigures.warmMs), Fastest(standaloneFigures.warmMs),
                Fastest(smallFigures.warmMs), Fastest(standaloneFigures.warmMs) / Fastest(smallFigures.warmMs));
    std::printf("self-contained, first start (runtime unpacked, engine started): median %.1f ms (goal < 1000 ms); "
                "with the runtime cached %.1f ms\n",
                Median(firstMs), Median(standaloneFigures.coldMs));
    std::printf("engine start (first instance minus second, small form): median %.1f ms\n",
                Median(smallFigures.coldMs) - Median(smallFigures.warmMs));
    std::printf("idle resident memory: small form %.1f MiB, self-contained %.1f MiB vs bare window %.1f MiB = %.2fx "
                "/ %.2fx (goal <= 1.5x); engine %.1f MiB\n",
                Median(smallFigures.hostKiB) / 1024, Median(standaloneFigures.hostKiB) / 1024, Median(bareKiB) / 1024,
                Median(smallFigures.hostKiB) / Median(bareKiB), Median(standaloneFigures.hostKiB) / Median(bareKiB),
                Median(smallFigures.engineKiB) / 1024);
    std::printf("idle wake-ups of program and engine together, every page, %lld s: median %.1f/s (goal < 5)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kIdleWindow).count()),
                Median(smallFigures.wakeUps));
    std::printf("packed demo: self-contained %.1f MiB, small form %.1f MiB\n", MiB(standalone.ProgramFolder() + "demo"),
                MiB(small.ProgramFolder() + "demo"));
    return 0;
}
