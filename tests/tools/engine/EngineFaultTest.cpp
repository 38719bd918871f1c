// A fault campaign: hosts killed at random instants, in the middle of whatever they are
// doing with the engine (registering, adding, sending requests, answering its requests),
// while three others run macros and ask for things. The others never miss an answer, and
// the engine ends once every host has gone. Prints its seed and what it saw.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "EngineCodes.h"
#include "EngineTestSupport.h"
#include "support/CampaignSeed.h"
#include "engine/MessageTypes.h"

namespace {

using namespace enginetest;
using namespace VornProto;

constexpr int kKilledHosts = 50;
// Every so many killed hosts dies with the lock of the engine's queue in its hands for sure.
constexpr int kEveryHolder = 5;
constexpr int kSteadyHosts = 3;
constexpr int kKilledAtOnce = 3;
// From its start, a host lives anything up to this: some die starting, most while busy.
constexpr auto kLongestLife = 600ms;

// What one steady host saw: requests made, and those that got no answer.
struct Tally {
    std::atomic<int> requests {0};
    std::atomic<int> missed {0};
};

// Runs its macro again and again, flips it and switches the beep, until told to stop.
void WorkSteadily(RawHost& host, const std::string& macro, const std::atomic<bool>& stop, Tally& tally)
{
    const auto count = [&](int result, std::initializer_list<int> expected) {
        ++tally.requests;
        if (std::find(expected.begin(), expected.end(), result) == expected.end()) {
            ++tally.missed;
            std::printf("steady host: request answered %d\n", result);
        }
    };
    _SetBeep_R beep;
    for (bool on = false; !stop; on = !on) {
        count(host.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>(macro)), {0, Morvane::kResultBusy});
        count(host.Request(MT_FLIP_MACRO_STATE, ForMacro<_FlipMacroState_R>(macro)), {0, Morvane::kResultNotRunning});
        beep.set_is_eable(on);
        count(host.Request(MT_SET_BEEP, beep), {0});
    }
}

// How often the engine took its queue's lock over from a host that died holding it.
int TakeOvers(const EngineUnderTest& engine)
{
    int found = 0;
    for (const auto& entry : std::filesystem::directory_iterator(engine.TempFolder() + "VornLog")) {
        const std::string text = test::ReadFileText(entry.path().string());
        for (std::size_t at = text.find("died holding its lock"); at != std::string::npos;
             at = text.find("died holding its lock", at + 1))
            ++found;
    }
    return found;
}

TEST(EngineFaultTest, HostsKilledAtRandomInstantsLeaveTheOthersServedAndTheEngineEnds)
{
    const auto start = std::chrono::steady_clock::now();
    EngineUnderTest engine;
    ASSERT_TRUE(engine.Start());

    RawHost steady[kSteadyHosts];
    Tally tallies[kSteadyHosts];
    std::atomic<bool> stop {false};
    std::vector<std::thread> workers;
    for (int i = 0; i < kSteadyHosts; ++i) {
        ASSERT_EQ(steady[i].Register(engine.HostId()), 0);
        const std::string id = "steady" + std::to_string(i);
        const std::string file = engine.Scratch().Write(id + ".txt", "@id " + id + "\nrepeat 3\n  tip " + id + "\n  delay 5\nend\n");
        ASSERT_EQ(steady[i].AddMacro(file, MDT_FILE_TEXT), 0);
        workers.emplace_back(WorkSteadily, std::ref(steady[i]), id, std::cref(stop), std::ref(tallies[i]));
    }

    // The killed hosts' macro keeps the engine sending them tips and notices.
    const std::string chatter =
        engine.Scratch().Write("chatter.txt", "@id chatter\nrepeat\n  tip chatter\n  delay 1\nend\n");
    std::mt19937 random(test::CampaignSeed("hosts killed at random instants"));
    std::uniform_int_distribution<long> lifeInMicroseconds(0, std::chrono::microseconds(kLongestLife).count());
    for (int killed = 0; killed < kKilledHosts; killed += kKilledAtOnce) {
        const auto born = std::chrono::steady_clock::now();
        std::vector<std::pair<std::chrono::microseconds, std::unique_ptr<ChildHost>>> hosts;
        for (int i = killed; i < killed + kKilledAtOnce && i < kKilledHosts; ++i) {
            const bool holder = i % kEveryHolder == kEveryHolder - 1;
            hosts.emplace_back(lifeInMicroseconds(random),
                               std::make_unique<ChildHost>(holder ? "hold" : "busy", engine.HostId(),
                                                           engine.Scratch().Path(), holder ? "" : chatter));
        }
        std::sort(hosts.begin(), hosts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [life, host] : hosts) {
            std::this_thread::sleep_until(born + life);
            host->Kill();
        }
    }
    const auto killingDone = std::chrono::steady_clock::now();

    // The steady hosts are still answered after the last kill.
    int before[kSteadyHosts];
    for (int i = 0; i < kSteadyHosts; ++i)
        before[i] = tallies[i].requests;
    for (int i = 0; i < kSteadyHosts; ++i)
        EXPECT_TRUE(WaitUntil([&] { return tallies[i].requests > before[i] + 30; })) << "steady host " << i << " stalled";
    stop = true;
    for (auto& worker : workers)
        worker.join();
    for (int i = 0; i < kSteadyHosts; ++i) {
        EXPECT_EQ(tallies[i].missed, 0) << "steady host " << i;
        EXPECT_FALSE(steady[i].Tips().empty()) << "steady host " << i;
    }

    for (RawHost& host : steady)
        EXPECT_EQ(host.Unregister(), 0);
    engine.ReleaseVerifyKey();
    EXPECT_EQ(engine.Process().Wait(20s), std::optional<int>(0)) << engine.LogText();
    const auto end = std::chrono::steady_clock::now();

    const auto ms = [](auto span) { return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count()); };
    int requests = 0, missed = 0;
    for (const Tally& tally : tallies) {
        requests += tally.requests;
        missed += tally.missed;
    }
    // A holder killed while the next one waits for the lock hands it on to that one, so
    // there are as many takeovers as holders at most, and at least one.
    const int takeOvers = TakeOvers(engine);
    EXPECT_GE(takeOvers, 1);
    std::printf("%d hosts killed in %ld ms, a queue lock taken over from a dead host %d times; %d steady hosts made %d "
                "requests, %d unanswered; the engine ended %ld ms after the last kill\n",
                kKilledHosts, ms(killingDone - start), takeOvers, kSteadyHosts, requests, missed,
                ms(end - killingDone));
}

}  // namespace
