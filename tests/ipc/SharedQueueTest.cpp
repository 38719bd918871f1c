// The queue in shared memory: order and room, who may use it, and senders that die at any
// instant, also with the lock in their hands or halfway through a message.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <random>
#include <thread>

#include "IpcTestSupport.h"
#include "IpcTestTypes.h"
#include "ipc/SharedQueue.h"
#include "support/WaitUntil.h"

namespace {

using Common::CSharedQueue;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

constexpr std::size_t kSlot = 4096;

CSharedQueue::PutResult Put(CSharedQueue& queue, const Bytes& message, std::chrono::milliseconds wait = 1s)
{
    const auto deadline = CSharedQueue::Clock::now() + wait;
    return queue.Put(message.data(), message.size(), deadline, deadline);
}

// The next message, or nothing when none comes within `limit`.
std::optional<Bytes> Take(CSharedQueue& queue, std::chrono::milliseconds limit = 5s)
{
    std::atomic<bool> gaveUp {false};
    auto taken = std::async(std::launch::async, [&] {
        Bytes buffer(queue.SlotSize());
        const auto size = queue.Receive(buffer.data(), [&] { return gaveUp.load(); });
        if (size)
            buffer.resize(*size);
        return size ? std::optional<Bytes>(buffer) : std::nullopt;
    });
    if (taken.wait_for(limit) != std::future_status::ready) {
        gaveUp = true;
        queue.Interrupt();
    }
    return taken.get();
}

// A queue of this test's own, removed at the end.
class SharedQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto made = CSharedQueue::Create(name_, 8, kSlot);
        ASSERT_TRUE(made) << made.Error();
        queue_ = std::move(*made);
    }
    void TearDown() override { ipctest::RemoveSharedObject(name_); }

    const std::string name_ = ipctest::UniqueName("shared");
    std::unique_ptr<CSharedQueue> queue_;
};

TEST_F(SharedQueueTest, KeepsOrderFillsUpAndRefusesOversizedMessages)
{
    auto sender = CSharedQueue::Open(name_);
    ASSERT_TRUE(sender) << sender.Error();
    for (std::uint8_t i = 0; i < 8; ++i)
        ASSERT_EQ(Put(**sender, Bytes(i == 7 ? kSlot : i, i)), CSharedQueue::PutResult::Sent) << int(i);
    EXPECT_EQ(queue_->Waiting(), std::optional<std::size_t>(8));
    EXPECT_EQ(Put(**sender, {9}, 20ms), CSharedQueue::PutResult::Full);
    EXPECT_EQ(Put(**sender, Bytes(kSlot + 1)), CSharedQueue::PutResult::Failed);

    // A sender waiting for room gets it as soon as a message is taken.
    auto waiting = std::async(std::launch::async, [&] { return Put(**sender, {8}, 10s); });
    EXPECT_EQ(waiting.wait_for(50ms), std::future_status::timeout);
    EXPECT_EQ(Take(*queue_), Bytes {});
    EXPECT_EQ(waiting.get(), CSharedQueue::PutResult::Sent);
    for (std::uint8_t i = 1; i < 9; ++i)
        EXPECT_EQ(Take(*queue_), Bytes(i == 7 ? kSlot : i == 8 ? 1 : i, i)) << int(i);
    EXPECT_EQ(Take(*queue_, 20ms), std::nullopt);
    EXPECT_EQ(queue_->Recoveries(), 0u);
}

// What is planted under a queue's name instead of a queue of the user's own.
struct Planted {
    const char* what;
    std::function<void(const std::string& path)> plant;
    bool needsRoot;
};

class PlantedQueueTest : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedQueueTest, IsRefusedBySendersAndByTheReceiver)
{
    if (GetParam().needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    const std::string name = ipctest::UniqueName("planted");
    const std::string path = "/dev/shm/" + name;
    GetParam().plant(path);
    EXPECT_FALSE(CSharedQueue::Open(name));
    EXPECT_FALSE(CSharedQueue::Create(name, 8, kSlot));
    // Refused, it is left as it was.
    EXPECT_TRUE(std::filesystem::is_symlink(path) || std::filesystem::exists(path));
    std::filesystem::remove(path);
    std::filesystem::remove(path + "_target");
}

// A real queue, made by us, that is then changed.
std::function<void(const std::string&)> QueueThen(std::function<void(const std::string&)> change)
{
    return [change](const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        ASSERT_TRUE(CSharedQueue::Create(name, 8, kSlot));
        change(path);
    };
}

INSTANTIATE_TEST_SUITE_P(
    Objects, PlantedQueueTest,
    ::testing::Values(
        Planted {"OpenToOthers", QueueThen([](const std::string& path) { ::chmod(path.c_str(), 0644); }), false},
        Planted {"OfAnotherUser", QueueThen([](const std::string& path) { ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0); }), true},
        Planted {"NotAQueue", [](const std::string& path) { ipctest::WriteFile(path, std::string(8192, 'x')); ::chmod(path.c_str(), 0600); }, false},
        Planted {"TooShort", [](const std::string& path) { ipctest::WriteFile(path, "TLVQ"); ::chmod(path.c_str(), 0600); }, false},
        Planted {"ClaimingMoreThanItHolds",
                 QueueThen([](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 4096), 0); }), false},
        Planted {"ALink", [](const std::string& path) {
                     const std::string target = path + "_target";
                     ASSERT_TRUE(CSharedQueue::Create(target.substr(target.rfind('/') + 1), 8, kSlot));
                     std::filesystem::create_symlink(target, path);
                 }, false}),
    [](const auto& info) { return std::string(info.param.what); });

// How a sender dies while it has the queue's lock.
struct Death {
    const char* mode;  // of IpcTestPeer
};

class SenderDeathTest : public SharedQueueTest, public ::testing::WithParamInterface<Death> {};

TEST_P(SenderDeathTest, TheReceiverAndTheOtherSendersGoOn)
{
    // The receiver already sleeps in the queue when the sender dies.
    std::atomic<bool> stop {false};
    auto received = std::async(std::launch::async, [&] {
        Bytes buffer(kSlot);
        const auto size = queue_->Receive(buffer.data(), [&] { return stop.load(); });
        buffer.resize(size.value_or(0));
        return buffer;
    });
    ipctest::PeerProcess peer({IPC_TEST_PEER, GetParam().mode, name_});
    ASSERT_EQ(peer.Join(5s), 0);

    auto other = CSharedQueue::Open(name_);
    ASSERT_TRUE(other) << other.Error();
    const Bytes whole(100, 0x42);
    EXPECT_EQ(Put(**other, whole), CSharedQueue::PutResult::Sent);
    // Taken over once, by the sender or by a receiver that was slow to start.
    EXPECT_EQ((*other)->Recoveries() + queue_->Recoveries(), 1u);
    ASSERT_EQ(received.wait_for(5s), std::future_status::ready);
    // Whatever the dead sender left half-written never arrives.
    EXPECT_EQ(received.get(), whole);
    EXPECT_EQ(Take(*queue_, 50ms), std::nullopt);
    EXPECT_EQ(Put(**other, {2}), CSharedQueue::PutResult::Sent);
    EXPECT_EQ(Take(*queue_), Bytes {2});
    stop = true;
}

INSTANTIATE_TEST_SUITE_P(Peers, SenderDeathTest, ::testing::Values(Death {"wedge"}, Death {"half"}),
                         [](const auto& info) { return std::string(info.param.mode); });

// Senders killed at random instants while another one sends: every message of the live one
// arrives once and in order, and whatever arrives of the killed ones is whole and in order.
TEST_F(SharedQueueTest, SendersKilledAtRandomInstantsLeaveOnlyWholeMessages)
{
    constexpr std::uint32_t kKilled = 40;
    constexpr std::uint32_t kLiveSender = 0;
    std::atomic<bool> stopping {false}, drained {false};
    std::map<std::uint32_t, std::uint32_t> nextOf;  // sender -> the number it must send next
    std::size_t damaged = 0;
    std::atomic<std::uint32_t> lastSender {kLiveSender};
    std::thread receiver([&] {
        Bytes buffer(kSlot);
        while (const auto size = queue_->Receive(buffer.data(), [&] { return drained.load(); })) {
            const auto origin = ipctest::CheckFloodMessage(buffer.data(), *size);
            if (!origin || origin->number != nextOf[origin->sender]++)
                ++damaged;
            else if (origin->sender != kLiveSender)
                lastSender = origin->sender;
        }
    });
    auto live = CSharedQueue::Open(name_);
    ASSERT_TRUE(live) << live.Error();
    std::atomic<std::uint32_t> liveSent {0};
    std::thread liveSender([&] {
        while (!stopping) {
            const Bytes message = ipctest::FloodMessage(kLiveSender, liveSent);
            if (Put(**live, message, 3s) != CSharedQueue::PutResult::Sent)
                break;
            ++liveSent;
        }
    });

    std::mt19937 random(std::random_device {}());
    for (std::uint32_t sender = 1; sender <= kKilled; ++sender) {
        ipctest::PeerProcess flood({IPC_TEST_PEER, "flood", name_, std::to_string(sender)});
        ASSERT_TRUE(test::WaitUntil([&] { return lastSender == sender; }, 10s)) << "sender " << sender;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
        flood.Kill();
    }
    const std::uint32_t before = liveSent;
    EXPECT_TRUE(test::WaitUntil([&] { return liveSent > before + 100; }, 10s)) << "the live sender stalled";
    stopping = true;
    liveSender.join();
    EXPECT_TRUE(test::WaitUntil([&] { return queue_->Waiting() == std::optional<std::size_t>(0); }, 10s));
    drained = true;
    queue_->Interrupt();
    receiver.join();

    EXPECT_EQ(damaged, 0u);
    EXPECT_EQ(nextOf[kLiveSender], liveSent);
    RecordProperty("recoveries", static_cast<int>(queue_->Recoveries() + (*live)->Recoveries()));
}

}  // namespace
