#pragma once

// Round trips between two processes, shared by the benchmarks: a bare Boost queue ping-pong
// and a message-unit request/answer, each against a peer that is the benchmark program
// started again.
#include <boost/interprocess/ipc/message_queue.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../tests/ipc/IpcTestSupport.h"
#include "../tests/support/WaitUntil.h"
#include "ipc/MessageUnitClient.h"

namespace bench {

namespace bip = boost::interprocess;
using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 3000;
constexpr std::uint8_t kEcho = 3;
constexpr std::uint8_t kSink = 4;
constexpr std::uint8_t kReady = 9;

// The running benchmark's path: its peers are this program started again.
const std::string& Self();
// Runs the peer that the arguments ask for ("bare-peer IN OUT", "unit-peer OWN CLIENT");
// false when they ask for none.
bool RunPeer(int argc, char** argv, int& status);

double Percentile(std::vector<double> values, double fraction);

struct Latency {
    double p50 = 0;
    double p99 = 0;
};

struct BareQueues {
    std::string in = ipctest::UniqueName("bench_in");
    std::string out = ipctest::UniqueName("bench_out");
    bip::message_queue requests {bip::create_only, in.c_str(), 64, Common::kQueueMessageSize, bip::permissions(0600)};
    bip::message_queue answers {bip::create_only, out.c_str(), 64, Common::kQueueMessageSize, bip::permissions(0600)};
    ipctest::PeerProcess peer {{Self(), "bare-peer", in, out}};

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
    std::shared_ptr<Common::CMessageUnitClient> client;
    std::string peerQueue = ipctest::UniqueName("bench_peer");
    std::unique_ptr<ipctest::PeerProcess> peer;

    UnitPair()
    {
        std::atomic<bool> ready {false};
        client = *Common::CMessageUnit::Create<Common::CMessageUnitClient>(ipctest::UniqueName("bench_client"));
        client->SetHandler(kReady, [&ready](std::shared_ptr<Common::CMsgPack>) { ready = true; });
        peer = std::make_unique<ipctest::PeerProcess>(
            std::vector<std::string> {Self(), "unit-peer", peerQueue, client->GetQueueName()});
        if (!test::WaitUntil([&] { return ready.load(); }, std::chrono::seconds(10)) ||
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
        Common::CMsgPack request(type);
        request.SetPayload(payload.data(), payload.size());
        Common::CMsgPack answer;
        return client->RequestServer(request, answer, 10000) == Common::IPC_OK;
    }
};

// The two sides are measured in alternating blocks, so that both see the same load from
// the rest of the machine. Each side runs on a thread of its own: the scheduler places a
// woken peer by how busy the waking thread has been, so one side's history must not move
// the other side's peer to another CPU.
std::pair<Latency, Latency> MeasureBoth(std::function<void()> unitTrip, std::function<void()> bareTrip);

}  // namespace bench
