/*
 * Runs the peers that the benchmarks start as copies of themselves, and measures two kinds of
 * round trip against each other. RunPeer sends a restarted program to BarePeer or UnitPeer by its
 * arguments. MeasureBoth drives two BlockRunner threads, one per side, asking each in turn for a
 * block of kBlock trips, then reduces the collected microseconds to p50 and p99 through
 * Percentile. A BlockRunner and its caller hand over through one mutex and condition variable:
 * RunBlock sets pending_ and waits until Loop clears it again.
 */
#include "RoundTrip.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <filesystem>
#include <thread>

namespace bench {

using Common::CMessageUnitClient;
using Common::CMsgPack;

const std::string& Self()
{
    // The path is resolved once; canonical follows the /proc/self/exe link to the running
    // executable's file.
    static const std::string path = std::filesystem::canonical("/proc/self/exe").string();
    return path;
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // The index is floor(fraction × (n − 1)): for 3000 values and 0.99 it is floor(2969.01) =
    // 2969.
    return values[static_cast<std::size_t>(fraction * (values.size() - 1))];
}

int BarePeer(const char* in, const char* out)
{
    bip::message_queue requests(bip::open_only, in);
    bip::message_queue answers(bip::open_only, out);
    std::vector<char> buffer(Common::kQueueMessageSize);
    for (;;) {
        std::size_t size = 0;
        unsigned int priority = 0;
        // A zero-length message is the stop that ~BareQueues sends.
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
    // `own` is the peer's own queue name, and `client` is the benchmark client's queue name from
    // UnitPair.
    auto unit = Common::CMessageUnit::Create<CMessageUnitClient>(own);
    if (!unit || !(*unit)->ConnectServer(client))
        return 1;
    CMessageUnitClient& peer = **unit;
    // The echo handler answers with the request's header and payload.
    peer.SetHandler(kEcho, [&peer](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        answer.SetPayload(request->SharedPayload());
        [[maybe_unused]] int code = peer.AnswerServer(answer);
    });
    // The sink handler answers with the header only, so a large request comes back small.
    peer.SetHandler(kSink, [&peer](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        [[maybe_unused]] int code = peer.AnswerServer(answer);
    });
    // UnitPair waits for kReady before it connects, so the handlers are in place before any
    // request can arrive.
    CMsgPack ready(kReady);
    if (peer.SendServer(ready) != Common::IPC_OK)
        return 1;
    // The handlers do the work from here on; the process lives until the benchmark ends it.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

namespace {

constexpr int kBlock = 100;

// Runs one side's blocks of round trips on a thread of its own.
class BlockRunner {
public:
    // thread_ is declared last, so Loop starts only after the mutex, the flags and trip_ exist;
    // moving it up would let Loop run on members that are not yet built.
    explicit BlockRunner(std::function<void()> trip) : trip_(std::move(trip)), thread_([this] { Loop(); }) {}
    ~BlockRunner()
    {
        {
            // Loop reads quit_ only between blocks, so a block that is running finishes before the
            // thread ends.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Runs one block and waits for it; `micros` gets the times of its trips unless null.
    void RunBlock(std::vector<double>* micros)
    {
        std::unique_lock lock(mutex_);
        micros_ = micros;
        pending_ = true;
        changed_.notify_all();
        // When the wait returns, Loop has run all kBlock trips and filled *micros.
        changed_.wait(lock, [this] { return !pending_; });
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            // quit_ is checked before any block is run, so shutdown wins over a pending block.
            changed_.wait(lock, [this] { return pending_ || quit_; });
            if (quit_)
                return;
            for (int i = 0; i < kBlock; ++i) {
                const auto start = Clock::now();
                trip_();
                if (micros_)
                    micros_->push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
            pending_ = false;
            changed_.notify_all();
        }
    }

    std::function<void()> trip_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<double>* micros_ = nullptr;
    bool pending_ = false;
    bool quit_ = false;
    std::thread thread_;
};

}  // namespace

std::pair<Latency, Latency> MeasureBoth(std::function<void()> unitTrip, std::function<void()> bareTrip)
{
    BlockRunner unit(std::move(unitTrip));
    BlockRunner bare(std::move(bareTrip));
    std::vector<double> unitMicros;
    std::vector<double> bareMicros;
    // The warm-up blocks record nothing, so first-use costs on either side stay out of the
    // figures.
    unit.RunBlock(nullptr);  // warm-up
    bare.RunBlock(nullptr);
    // 3000 / 100 gives 30 blocks per side, taken in turn, unit block then bare block.
    for (int block = 0; block < kRoundTrips / kBlock; ++block) {
        unit.RunBlock(&unitMicros);
        bare.RunBlock(&bareMicros);
    }
    return {{Percentile(unitMicros, 0.5), Percentile(unitMicros, 0.99)},
            {Percentile(bareMicros, 0.5), Percentile(bareMicros, 0.99)}};
}

bool RunPeer(int argc, char** argv, int& status)
{
    // Four arguments: the program, its role, and two queue names.
    if (argc == 4 && std::strcmp(argv[1], "bare-peer") == 0) {
        status = BarePeer(argv[2], argv[3]);
        return true;
    }
    if (argc == 4 && std::strcmp(argv[1], "unit-peer") == 0) {
        status = UnitPeer(argv[2], argv[3]);
        return true;
    }
    return false;
}

}  // namespace bench
