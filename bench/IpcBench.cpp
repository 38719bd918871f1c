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

#include "../tests/ipc/IpcTestSupport.h"
#include "ipc/MessageUnitClient.h"

namespace {

namespace bip = boost::interprocess;
using Clock = std::chrono::steady_clock;
using Common::CMessageUnitClient;
using Common::CMsgPack;

constexpr int kRoundTrips = 3000;
constexpr std::size_t kSmallPayload = 64;
constexpr std::size_t kLargePayload = 1 << 20;
constexpr int kLargeMessages = 40;
constexpr std::uint8_t kEcho = 3;
constexpr std::uint8_t kSink = 4;
constexpr std::uint8_t kReady = 9;
constexpr auto kIdleWindow = std::chrono::seconds(3);

std::string self;

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

// Voluntary and involuntary context switches of every thread of a process.
long ContextSwitches(int pid)
{
    long total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

double WakeUpsPerSecond(int pid)
{
    const long before = ContextSwitches(pid);
    std::this_thread::sleep_for(kIdleWindow);
    return static_cast<double>(ContextSwitches(pid) - before) /
           std::chrono::duration<double>(kIdleWindow).count();
}

// ---- peers ----

int BarePeer(const char* in, const char* out)
{
    bip::message_queue requests(bip::open_only, in);
    bip::message_queue answers(bip::open_only, out);
    std::vector<char> buffer(Common::kQueueMessageSize);
    for (;;) {
        std::size_t size = 0;
        unsigned int priority = 0;
        requests.receive(buffer.data(), buffer.size(), size, priority);
        if (size == 0)
            return 0;
        // A full slot is part of a stream: only its last (shorter) message is answered.
        if (size < Common::kQueueMessageSize)
            answers.send(buffer.data(), size, 0);
    }
}

int UnitPeer(const char* own, const char* client)
{
    auto unit = Common::CMessageUnit::Create<CMessageUnitClient>(own);
    if (!unit || !(*unit)->ConnectServer(client))
        return 1;
    CMessageUnitClient& peer = **unit;
    peer.SetHandler(kEcho, [&peer](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        answer.SetPayload(request->SharedPayload());
        [[maybe_unused]] int code = peer.AnswerServer(answer);
    });
    peer.SetHandler(kSink, [&peer](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        [[maybe_unused]] int code = peer.AnswerServer(answer);
    });
    CMsgPack ready(kReady);
    if (peer.SendServer(ready) != Common::IPC_OK)
        return 1;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// The receiving loop the transport replaced: three threads polling every 10 ms.
int PollingPeer(const char* queueName)
{
    bip::message_queue queue(bip::open_only, queueName);
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i) {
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
    for (auto& thread : threads)
        thread.join();
    return 0;
}

// ---- measurements ----

struct Latency {
    double p50 = 0;
    double p99 = 0;
};

struct BareQueues {
    std::string in = ipctest::UniqueName("bench_in");
    std::string out = ipctest::UniqueName("bench_out");
    bip::message_queue requests {bip::create_only, in.c_str(), 64, Common::kQueueMessageSize, bip::permissions(0600)};
    bip::message_queue answers {bip::create_only, out.c_str(), 64, Common::kQueueMessageSize, bip::permissions(0600)};
    ipctest::PeerProcess peer {{self, "bare-peer", in, out}};

    ~BareQueues()
    {
        requests.send("", 0, 0);
        peer.Join(std::chrono::seconds(5));
        bip::message_queue::remove(in.c_str());
        bip::message_queue::remove(out.c_str());
    }
    void RoundTrip(const char* data, std::size_t size, std::vector<char>& buffer)
    {
        requests.send(data, size, 0);
        std::size_t got = 0;
        unsigned int priority = 0;
        answers.receive(buffer.data(), buffer.size(), got, priority);
    }
};

struct UnitPair {
    std::shared_ptr<CMessageUnitClient> client;
    std::string peerQueue = ipctest::UniqueName("bench_peer");
    std::unique_ptr<ipctest::PeerProcess> peer;

    UnitPair()
    {
        std::atomic<bool> ready {false};
        client = *Common::CMessageUnit::Create<CMessageUnitClient>(ipctest::UniqueName("bench_client"));
        client->SetHandler(kReady, [&ready](std::shared_ptr<CMsgPack>) { ready = true; });
        peer = std::make_unique<ipctest::PeerProcess>(
            std::vector<std::string> {self, "unit-peer", peerQueue, client->GetQueueName()});
        if (!ipctest::WaitUntil([&] { return ready.load(); }, std::chrono::seconds(10)) ||
            !client->ConnectServer(peerQueue)) {
            std::fprintf(stderr, "bench: the unit peer did not start\n");
            std::exit(1);
        }
        client->SetHandler(kReady, nullptr);
    }
    ~UnitPair()
    {
        peer.reset();
        client.reset();
        ipctest::RemoveSharedObject(peerQueue);
    }
    bool Request(std::uint8_t type, const std::vector<std::uint8_t>& payload)
    {
        CMsgPack request(type);
        request.SetPayload(payload.data(), payload.size());
        CMsgPack answer;
        return client->RequestServer(request, answer, 10000) == Common::IPC_OK;
    }
};

// The two sides are measured in alternating blocks, so that both see the same load from
// the rest of the machine.
template <typename F, typename G>
std::pair<Latency, Latency> MeasureBoth(F unitTrip, G bareTrip)
{
    constexpr int kBlock = 100;
    std::vector<double> unitMicros;
    std::vector<double> bareMicros;
    auto run = [](auto& trip, std::vector<double>* micros) {
        for (int i = 0; i < kBlock; ++i) {
            const auto start = Clock::now();
            trip();
            if (micros)
                micros->push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    };
    run(unitTrip, nullptr);  // warm-up
    run(bareTrip, nullptr);
    for (int block = 0; block < kRoundTrips / kBlock; ++block) {
        run(unitTrip, &unitMicros);
        run(bareTrip, &bareMicros);
    }
    return {{Percentile(unitMicros, 0.5), Percentile(unitMicros, 0.99)},
            {Percentile(bareMicros, 0.5), Percentile(bareMicros, 0.99)}};
}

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
        std::tie(unit, bare) = MeasureBoth(
            [&] {
                if (!pair.Request(kEcho, small))
                    std::fprintf(stderr, "bench: request failed\n");
            },
            [&] { queues.RoundTrip(request.data(), request.size(), buffer); });

        const std::vector<char> slot(Common::kQueueMessageSize, 2);
        for (int i = 0; i < kLargeMessages; ++i) {
            unitSeconds += Seconds([&] { pair.Request(kSink, large); });
            bareSeconds += Seconds([&] {
                for (std::size_t sent = 0; sent + Common::kQueueMessageSize <= kLargePayload;
                     sent += Common::kQueueMessageSize)
                    queues.requests.send(slot.data(), slot.size(), 0);
                queues.RoundTrip(slot.data(), 100, buffer);
            });
        }
        unitIdle = WakeUpsPerSecond(pair.peer->Pid());
    }
    const double unitMiB = kLargeMessages / unitSeconds;
    const double bareMiB = kLargeMessages / bareSeconds;

    double pollingIdle = 0;
    {
        const std::string name = ipctest::UniqueName("bench_poll");
        bip::message_queue queue(bip::create_only, name.c_str(), 64, Common::kQueueMessageSize,
                                 bip::permissions(0600));
        ipctest::PeerProcess poller({self, "polling-peer", name});
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pollingIdle = WakeUpsPerSecond(poller.Pid());
        poller.Kill();
        bip::message_queue::remove(name.c_str());
    }

    std::printf("%-34s %12s %12s %8s\n", "benchmark", "unit", "baseline", "ratio");
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "round trip p50 (us)", unit.p50, bare.p50, unit.p50 / bare.p50);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "round trip p99 (us)", unit.p99, bare.p99, unit.p99 / bare.p99);
    std::printf("%-34s %12.1f %12.1f %8.2f\n", "1 MiB payloads (MiB/s)", unitMiB, bareMiB, unitMiB / bareMiB);
    std::printf("%-34s %12.1f %12.1f %8.3f\n", "idle wake-ups per second", unitIdle, pollingIdle,
                unitIdle / pollingIdle);
    std::printf("goals: round trip p50 within 3x of the bare queue: %s; idle wake-ups under 5/s: %s\n",
                unit.p50 <= 3 * bare.p50 ? "met" : "MISSED", unitIdle < 5 ? "met" : "MISSED");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    self = std::filesystem::canonical("/proc/self/exe").string();
    if (argc == 4 && std::strcmp(argv[1], "bare-peer") == 0)
        return BarePeer(argv[2], argv[3]);
    if (argc == 4 && std::strcmp(argv[1], "unit-peer") == 0)
        return UnitPeer(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "polling-peer") == 0)
        return PollingPeer(argv[2]);
    return RunAll();
}
