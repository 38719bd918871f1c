// Transport benchmarks between two processes, each against a baseline from the same run:
//   round trip: a message unit request/answer vs a bare Boost queue ping-pong (p50, p99)
//   throughput: 1 MiB payloads through a unit vs the same bytes through a bare queue
//   idle wake-ups: an idle unit vs a receiving loop that polls every 10 ms
// Run without arguments; the program starts itself again as the peer.
#include <boost/interprocess/ipc/message_queue.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ProcessStats.h"
#include "RoundTrip.h"

namespace {

using namespace bench;

// The unit request carries this many payload bytes; the bare request at 123 carries the same bytes
// plus kPackHeaderSize, so both sides move the same amount per trip.
constexpr std::size_t kSmallPayload = 64;
// 1 << 20 bytes is 1 MiB, so kLargeMessages requests of this payload make kLargeMessages MiB in
// total, which 143 turns into MiB/s.
constexpr std::size_t kLargePayload = 1 << 20;
constexpr int kLargeMessages = 40;
constexpr auto kIdleWindow = std::chrono::seconds(3);

// Wake-ups per second are the growth of the summed context-switch count of every thread of `pid`
// over kIdleWindow, divided by its length: 12 more switches over 3 s give 4.0.
double WakeUpsPerSecond(int pid)
{
    const long before = ContextSwitches(pid);
    std::this_thread::sleep_for(kIdleWindow);
    return static_cast<double>(ContextSwitches(pid) - before) /
           std::chrono::duration<double>(kIdleWindow).count();
}


// The receiving loop the transport replaced: three threads polling every 10 ms.
int PollingPeer(const char* queueName)
{
    // open_only: RunAll creates the queue before it spawns this peer, so the queue must already
    // exist here.
    bip::message_queue queue(bip::open_only, queueName);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
        // Each thread wakes up to about 100 times a second whether or not a message comes, which
        // is the idle cost that the unit is compared against.
        threads.emplace_back([&queue] {
            std::vector<char> buffer(Common::kQueueMessageSize);
            for (;;) {
                std::size_t size = 0;
                unsigned int priority = 0;
                if (!queue.try_receive(buffer.data(), buffer.size(), size, priority))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
    }
    // The threads never leave their loops, so this process stays here until RunAll kills it.
    for (auto& thread : threads)
        thread.join();
    return 0;
}


// Wall time of one call of `work` in seconds, by the steady clock.
template <typename F>
double Seconds(F work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

int RunAll()
{
    const std::vector<std::uint8_t> small(kSmallPayload, 0x42);
    const std::vector<std::uint8_t> large(kLargePayload, 0x17);
    // The buffer holds a full queue message, so a receive into it never gets a message larger than
    // the buffer.
    std::vector<char> buffer(Common::kQueueMessageSize);

    Latency unit;
    Latency bare;
    double unitSeconds = 0;
    double bareSeconds = 0;
    double unitIdle = 0;
    {
        BareQueues queues;
        UnitPair pair;
        const std::vector<char> request(kSmallPayload + Common::kPackHeaderSize, 1);
        // Both closures are handed to MeasureBoth, which runs them in alternating blocks on
        // threads of their own and returns p50 and p99 in microseconds.
        std::tie(unit, bare) = MeasureBoth(
            [&] {
                // The peer's kEcho handler answers with the request's own payload, so this is a
                // full round trip of 64 bytes each way.
                if (!pair.Request(kEcho, small))
                    std::fprintf(stderr, "bench: request failed\n");
            },
            [&] { queues.RoundTrip(request.data(), request.size(), buffer); });

        // A full-size slot is never answered by BarePeer; only the closing 100-byte message at 138
        // is, so each timed bare transfer ends when the peer has taken every slot.
        const std::vector<char> slot(Common::kQueueMessageSize, 2);
        for (int i = 0; i < kLargeMessages; ++i) {
            // The kSink handler answers with the header only, so the time covers 1 MiB going out
            // and a short answer coming back.
            unitSeconds += Seconds([&] { pair.Request(kSink, large); });
            bareSeconds += Seconds([&] {
                // Sends as many full slots as fit into 1 MiB: with a message size of 65536, 16
                // slots, exactly 1 MiB.
                for (std::size_t sent = 0; sent + Common::kQueueMessageSize <= kLargePayload;
                     sent += Common::kQueueMessageSize)
                    queues.requests.send(slot.data(), slot.size(), 0);
                queues.RoundTrip(slot.data(), 100, buffer);
            });
        }
        // This is measured while the pair still exists but sends nothing, so it counts only what
        // an idle unit peer does by itself.
        unitIdle = WakeUpsPerSecond(pair.peer->Pid());
    }
    // Each request carried 1 MiB, so messages per second is MiB/s: 40 messages in 2.0 s give 20
    // MiB/s.
    const double unitMiB = kLargeMessages / unitSeconds;
    const double bareMiB = kLargeMessages / bareSeconds;

    double pollingIdle = 0;
    {
        const std::string name = ipctest::UniqueName("bench_poll");
        // The queue is created before the poller starts, because PollingPeer opens it with
        // open_only; it holds up to 64 messages and is readable by the owner only.
        bip::message_queue queue(bip::create_only, name.c_str(), 64, Common::kQueueMessageSize,
                                 bip::permissions(0600));
        ipctest::PeerProcess poller({Self(), "polling-peer", name});
        // The 200 ms let the poller open the queue and start its threads before its switches are
        // counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pollingIdle = WakeUpsPerSecond(poller.Pid());
        poller.Kill();
        // The named queue outlives both processes unless it is removed.
        bip::message_queue::remove(name.c_str());
    }

    std::printf("%-34s %12s %12s %8s\n", "benchmark", "unit", "baseline", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "round trip p50 (us)", unit.p50, bare.p50, unit.p50 / bare.p50);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "round trip p99 (us)", unit.p99, bare.p99, unit.p99 / bare.p99);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "1 MiB payloads (MiB/s)", unitMiB, bareMiB, unitMiB / bareMiB);
    std::printf("%-34s %12.1f %12.1f %8.3f\n", "idle wake-ups per second", unitIdle, pollingIdle,
                unitIdle / pollingIdle);
    // The goals are a unit p50 of at most three bare p50s and fewer than 5 idle wake-ups per
    // second of the unit peer.
    std::printf("goals: round trip p50 within 3x of the bare queue: %s; idle wake-ups under 5/s: %s\n",
                unit.p50 <= 3 * bare.p50 ? "met" : "MISSED", unitIdle < 5 ? "met" : "MISSED");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // When this program was started again as a "bare-peer" or "unit-peer", it runs that peer and
    // exits with its status instead of benchmarking.
    if (int status = 0; RunPeer(argc, argv, status))
        return status;
    // This is the form in which the poller is spawned at 151: "polling-peer" and the queue name.
    if (argc == 3 && std::strcmp(argv[1], "polling-peer") == 0)
        return PollingPeer(argv[2]);
    return RunAll();
}
