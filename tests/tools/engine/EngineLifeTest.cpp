// A thousand hosts register and end against one engine (half of them unregister first, half
// just end): the engine's threads and memory stay flat. Prints what it measured.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "EngineTestSupport.h"

namespace {

using namespace enginetest;

constexpr int kCycles = 1000;
constexpr int kWarmUp = 100;
constexpr int kAtOnce = 4;
// A thread the engine failed to join keeps its stack mapped, 8 MiB each: a leak of one per
// host would add gigabytes. What is left is the coming and going of live threads' stacks.
constexpr long kAddressSpaceSlackKiB = 256 * 1024;

struct Usage {
    long threads = 0;
    long residentKiB = 0;
    long addressSpaceKiB = 0;
};

Usage Measure(const EngineUnderTest& engine)
{
    return {engine.ProcessStatus("Threads"), engine.ProcessStatus("VmRSS"), engine.ProcessStatus("VmSize")};
}

TEST(EngineLifeTest, AThousandHostsComeAndGoWithoutAThreadOrAMappingLeft)
{
    EngineUnderTest engine;
    ASSERT_TRUE(engine.Start());
    RawHost keeper;  // keeps the engine alive while the others come and go
    ASSERT_EQ(keeper.Register(engine.HostId()), 0);

    Usage afterWarmUp;
    for (int cycle = 0; cycle < kCycles; cycle += kAtOnce) {
        std::vector<std::unique_ptr<ChildHost>> hosts;
        for (int i = 0; i < kAtOnce; ++i)
            hosts.push_back(std::make_unique<ChildHost>(i % 2 ? "leave" : "vanish", engine.HostId(),
                                                        engine.Scratch().Path()));
        for (auto& host : hosts)
            ASSERT_EQ(host->Wait(30s), std::optional<int>(0)) << engine.LogText();
        if ((cycle + kAtOnce) % kWarmUp != 0)
            continue;
        // The last hosts' processes have ended; the engine forgets them a moment later.
        std::this_thread::sleep_for(300ms);
        const Usage now = Measure(engine);
        std::printf("after %4d hosts: %3ld threads, %7ld KiB resident, %9ld KiB mapped\n", cycle + kAtOnce,
                    now.threads, now.residentKiB, now.addressSpaceKiB);
        if (cycle + kAtOnce == kWarmUp)
            afterWarmUp = now;
    }
    const Usage last = Measure(engine);
    EXPECT_LE(last.threads, afterWarmUp.threads);
    EXPECT_LT(last.addressSpaceKiB - afterWarmUp.addressSpaceKiB, kAddressSpaceSlackKiB);
    // Every host the engine saw has gone, but for the keeper.
    keeper.Unregister();
    engine.ReleaseVerifyKey();
    EXPECT_EQ(engine.Process().Wait(10s), std::optional<int>(0));
}

}  // namespace
