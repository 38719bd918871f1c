// The packed demo on a private X display against a bare frameless window, in one run:
//   start-up: exec to the first paint of the main window, with the engine already running
//             (a second instance of the program), against exec to the first paint of the
//             bare window; the first instance, which also starts the engine, is shown
//             apart, and the difference is the engine's start
//   memory:   resident memory of the idle program against the idle bare window (the
//             engine's own beside it)
//   wake-ups: context switches per second of every thread of the idle program and its
//             engine together, with the demo's three pages, over 10 s
// Usage: startup_bench [rounds]   (default 3; a Release build)
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
    e2e::PackedProgram program;
    if (!display || !program.PackError().empty()) {
        std::fprintf(stderr, "startup_bench: %s\n", program.PackError().c_str());
        return 1;
    }
    const std::string bare = std::string(TALVEN_BINARY_DIR) + "/bench/bare_window";

    std::vector<double> bareMs, coldMs, warmMs, bareKiB, hostKiB, engineKiB, wakeUps;
    for (int round = 0; round < rounds; ++round) {
        // The baseline.
        ::setenv("DISPLAY", server.Name().c_str(), 1);
        ::unsetenv("QT_QPA_PLATFORM");
        auto start = Clock::now();
        auto baseline = plat::Process::Spawn(bare, std::vector<std::string>{});
        if (!baseline)
            return 1;
        const auto barePaint = TimeToFirstPaint(*display, baseline->Id(), start);
        std::this_thread::sleep_for(kSettle);
        bareKiB.push_back(static_cast<double>(bench::ResidentKiB(baseline->Id())));
        End(*baseline);

        // The first instance starts the engine.
        start = Clock::now();
        if (!program.Start(server.Name()))
            return 1;
        const auto cold = TimeToFirstPaint(*display, program.Pid(), start);
        // A second instance finds the engine running.
        start = Clock::now();
        auto second = plat::Process::Spawn(program.ProgramFolder() + "demo", std::vector<std::string>{},
                                           program.ProgramFolder());
        if (!second)
            return 1;
        const auto warm = TimeToFirstPaint(*display, second->Id(), start);
        if (!barePaint || !cold || !warm) {
            std::fprintf(stderr, "startup_bench: a window did not paint within 60 s\n");
            return 1;
        }
        bareMs.push_back(Milliseconds(*barePaint));
        coldMs.push_back(Milliseconds(*cold));
        warmMs.push_back(Milliseconds(*warm));
        End(*second);

        std::this_thread::sleep_for(kSettle);
        const auto engines = program.EngineProcesses();
        if (engines.size() != 1) {
            std::fprintf(stderr, "startup_bench: %zu engines\n", engines.size());
            return 1;
        }
        hostKiB.push_back(static_cast<double>(bench::ResidentKiB(program.Pid())));
        engineKiB.push_back(static_cast<double>(bench::ResidentKiB(engines[0])));
        const long before = bench::ContextSwitches(program.Pid()) + bench::ContextSwitches(engines[0]);
        std::this_thread::sleep_for(kIdleWindow);
        const long after = bench::ContextSwitches(program.Pid()) + bench::ContextSwitches(engines[0]);
        wakeUps.push_back(static_cast<double>(after - before) / std::chrono::duration<double>(kIdleWindow).count());
        End(program.Process());
        // The engine ends once its last host has gone; the next round starts a new one.
        test::WaitUntil([&] { return program.EngineProcesses().empty(); }, 20s, 20ms);
        std::printf("round %d: bare %.1f ms, program %.1f ms (engine running) / %.1f ms (starting it); "
                    "resident bare %.0f KiB, program %.0f KiB, engine %.0f KiB; idle %.1f wake-ups/s\n",
                    round + 1, bareMs.back(), warmMs.back(), coldMs.back(), bareKiB.back(), hostKiB.back(),
                    engineKiB.back(), wakeUps.back());
    }

    std::printf("\nexec to first paint, engine running: median %.1f ms vs bare window %.1f ms = %.2fx "
                "(fastest %.1f vs %.1f = %.2fx; goal <= 2x)\n",
                Median(warmMs), Median(bareMs), Median(warmMs) / Median(bareMs), Fastest(warmMs), Fastest(bareMs),
                Fastest(warmMs) / Fastest(bareMs));
    std::printf("engine start (first instance minus second): median %.1f ms (first instance %.1f ms)\n",
                Median(coldMs) - Median(warmMs), Median(coldMs));
    std::printf("idle resident memory: program %.1f MiB vs bare window %.1f MiB = %.2fx (goal <= 1.5x); "
                "engine %.1f MiB\n",
                Median(hostKiB) / 1024, Median(bareKiB) / 1024, Median(hostKiB) / Median(bareKiB),
                Median(engineKiB) / 1024);
    std::printf("idle wake-ups of program and engine together, three pages, %lld s: median %.1f/s (goal < 5)\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kIdleWindow).count()),
                Median(wakeUps));
    return 0;
}
