/*
 * Runs the message-unit client in this process against a test peer in a second process. SetUp
 * creates the client, installs handlers for the peer's ready message and for errors, starts the
 * peer with its own queue name and the client's, waits for ready, then connects to the peer and
 * watches its pid. Tests cover echoes across chunk sizes, dropping answers that come after a
 * request's time-out, and what a peer's death does to waiting requests and destinations. They also
 * check that a put into a queue whose lock another process holds ends at its deadline without
 * stalling other traffic, and that a unit shuts down whether a lock-taking peer died or stays
 * alive. TearDown ends the peer before the client and removes every queue the test made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "IpcTestSupport.h"
#include "IpcTestTypes.h"
#include "ipc/MessageUnitClient.h"
#include "support/WaitUntil.h"
#include "ipc/SharedQueue.h"

namespace {

using namespace Common;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// The client of this process talks to the test peer in another process.
class TwoProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto unit = CMessageUnit::Create<CMessageUnitClient>(ipctest::UniqueName("client"));
        ASSERT_TRUE(unit) << unit.Error();
        client_ = *unit;
        // Installed before the peer starts, so its ready message cannot arrive unhandled.
        client_->SetHandler(ipctest::kReady, [this](std::shared_ptr<CMsgPack>) { ready_ = true; });
        client_->SetErrorCallback([this](int code) { errorCode_ = code; });
        // The peer runs in "serve" mode on peerQueue_ and announces itself on the client's queue.
        peer_ = std::make_unique<ipctest::PeerProcess>(std::vector<std::string> {
            IPC_TEST_PEER, "serve", peerQueue_, client_->GetQueueName()});
        ASSERT_GT(peer_->Pid(), 0);
        // Only after the peer's ready message is its queue connected to and its pid watched; the
        // watch is what later turns its exit into IPC_ERR_PEER_EXIT.
        ASSERT_TRUE(test::WaitUntil([this] { return ready_.load(); }, std::chrono::seconds(10)));
        ASSERT_TRUE(client_->ConnectServer(peerQueue_));
        client_->WatchServerProcess(peer_->Pid());
    }

    void TearDown() override
    {
        // The peer process goes first, then the client, then the queues.
        peer_.reset();
        client_.reset();
        ipctest::RemoveSharedObject(peerQueue_);
        for (const std::string& queue : queuesOfTheTest_)
            ipctest::RemoveSharedObject(queue);
    }

    // Sends a packet of this type and payload to the connected server and returns the client's IPC
    // code; the reply lands in answer.
    int Request(std::uint8_t type, const Bytes& payload, CMsgPack& answer, std::uint32_t timeoutMs)
    {
        CMsgPack request(type);
        request.SetPayload(payload.data(), payload.size());
        return client_->RequestServer(request, answer, timeoutMs);
    }

    const std::string peerQueue_ = ipctest::UniqueName("peer");
    // Made by the test itself, removed at its end.
    std::vector<std::string> queuesOfTheTest_;
    std::shared_ptr<CMessageUnitClient> client_;
    std::unique_ptr<ipctest::PeerProcess> peer_;
    std::atomic<bool> ready_ {false};
    std::atomic<int> errorCode_ {0};
};

TEST_F(TwoProcessTest, EchoesPayloadsAcrossSlotBoundaries)
{
    // The sizes are empty, one byte, exactly one 4076-byte chunk, one byte over it, exactly two
    // chunks, and 100000 bytes, which takes 25 chunks (24 × 4076 = 97824, plus 2176).
    for (std::size_t size : {0u, 1u, 4076u, 4077u, 8152u, 100000u}) {
        Bytes payload(size);
        for (std::size_t i = 0; i < size; ++i)
            payload[i] = static_cast<std::uint8_t>(i * 13 + size);
        CMsgPack answer;
        ASSERT_EQ(Request(ipctest::kEcho, payload, answer, 3000), IPC_OK) << size;
        EXPECT_EQ(answer.GetPayload(), payload) << size;
        EXPECT_EQ(answer.header.total_length, size);
    }
}

TEST_F(TwoProcessTest, LateAnswerIsDropped)
{
    std::atomic<int> strays {0};
    // Counts any late answer that would be delivered as an ordinary message after its waiter left;
    // none may be.
    client_->SetHandler(ipctest::kLateEcho, [&](std::shared_ptr<CMsgPack>) { ++strays; });
    CMsgPack late;
    EXPECT_EQ(Request(ipctest::kLateEcho, {1, 2, 3}, late, 50), IPC_ERR_TIMEOUT);
    // Waits past the peer's answer delay so that the late answer has surely arrived.
    std::this_thread::sleep_for(ipctest::kLateAnswerDelay + milliseconds(200));
    EXPECT_EQ(strays, 0);
    // A timed-out request leaves answer untouched.
    EXPECT_TRUE(late.GetPayload().empty());

    CMsgPack answer;
    ASSERT_EQ(Request(ipctest::kEcho, {9}, answer, 3000), IPC_OK);
    EXPECT_EQ(answer.GetPayload(), Bytes {9});
}

TEST_F(TwoProcessTest, PeerDeathReleasesEveryWaiterAndRemovesTheDestination)
{
    // Three requests the peer never answers, all pending before the quit message is sent.
    constexpr std::size_t kWaiters = 3;
    std::vector<std::future<std::pair<int, milliseconds>>> waiters;
    for (std::size_t i = 0; i < kWaiters; ++i) {
        waiters.push_back(std::async(std::launch::async, [this] {
            const auto start = std::chrono::steady_clock::now();
            CMsgPack answer;
            const int code = Request(ipctest::kNeverAnswered, {}, answer, 3000);
            return std::make_pair(code, std::chrono::duration_cast<milliseconds>(
                                            std::chrono::steady_clock::now() - start));
        }));
    }
    // The requests are queued before the message that ends the peer.
    ASSERT_TRUE(test::WaitUntil([this] { return client_->WaitingRequests() == kWaiters; },
                                   std::chrono::seconds(5)));
    CMsgPack quit(ipctest::kQuit);
    ASSERT_EQ(client_->SendServer(quit), IPC_OK);
    for (auto& waiter : waiters) {
        const auto [code, waited] = waiter.get();
        // Waiters of a dead peer get IPC_ERR_TIMEOUT, but early.
        EXPECT_EQ(code, IPC_ERR_TIMEOUT);
        // Released by the death, well before the 3000 ms time-out.
        EXPECT_LT(waited, milliseconds(2500));
    }
    // The callback comes on the watch thread, after the waiters are released.
    EXPECT_TRUE(test::WaitUntil([this] { return errorCode_ == IPC_ERR_PEER_EXIT; },
                                   std::chrono::seconds(5)));
    EXPECT_EQ(peer_->Join(std::chrono::seconds(5)), 0);

    CMsgPack answer;
    // With no handler for kPeerExitType, the dead peer's destination is removed.
    EXPECT_EQ(Request(ipctest::kEcho, {}, answer, 3000), IPC_ERR_NO_DESTINATION);
}

TEST_F(TwoProcessTest, PeerExitHandlerKeepsTheDestination)
{
    std::promise<std::uint32_t> exitSource;
    // With a handler, the exit arrives as a packet whose source_id is the dead peer's id.
    client_->SetHandler(kPeerExitType, [&](std::shared_ptr<CMsgPack> packet) {
        exitSource.set_value(packet->header.source_id);
    });
    CMsgPack quit(ipctest::kQuit);
    ASSERT_EQ(client_->SendServer(quit), IPC_OK);
    auto source = exitSource.get_future();
    ASSERT_EQ(source.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(source.get(), client_->GetServerId());
    EXPECT_EQ(errorCode_, IPC_ERR_PEER_EXIT);
    // The handler decides; until then the destination stays.
    CMsgPack message(20);
    // The peer is gone but its queue still takes messages.
    EXPECT_EQ(client_->SendServer(message), IPC_OK);
}

TEST_F(TwoProcessTest, AnotherPeersDeathLeavesThisPeersRequestsWaiting)
{
    const std::string otherQueue = ipctest::UniqueName("other");
    std::atomic<bool> otherReady {false};
    // Replaces the ready handler, since the first peer's ready was already consumed in SetUp.
    client_->SetHandler(ipctest::kReady, [&](std::shared_ptr<CMsgPack>) { otherReady = true; });
    ipctest::PeerProcess other({IPC_TEST_PEER, "serve", otherQueue, client_->GetQueueName()});
    ASSERT_TRUE(test::WaitUntil([&] { return otherReady.load(); }, std::chrono::seconds(10)));
    // Connect returns 0 on failure; WatchProcess ties this id to the second peer's pid.
    const std::uint32_t otherId = client_->Connect(otherQueue);
    ASSERT_NE(otherId, 0u);
    client_->WatchProcess(otherId, other.Pid());

    // The first peer answers after 300 ms; the other dies in the meantime.
    auto late = std::async(std::launch::async, [this] {
        CMsgPack answer;
        const int code = Request(ipctest::kLateEcho, {7}, answer, 3000);
        return std::make_pair(code, answer.GetPayload());
    });
    ASSERT_TRUE(test::WaitUntil([this] { return client_->WaitingRequests() == 1; }, std::chrono::seconds(5)));
    CMsgPack quit(ipctest::kQuit);
    ASSERT_EQ(client_->Send(otherId, quit), IPC_OK);
    EXPECT_EQ(other.Join(std::chrono::seconds(5)), 0);
    EXPECT_TRUE(test::WaitUntil([this] { return errorCode_ == IPC_ERR_PEER_EXIT; }, std::chrono::seconds(5)));
    // The first peer's delayed echo still arrives intact after the other peer's death.
    EXPECT_EQ(late.get(), std::make_pair(IPC_OK, Bytes {7}));
    // Only the dead peer's destination is removed.
    EXPECT_EQ(client_->Send(otherId, quit), IPC_ERR_NO_DESTINATION);
    ipctest::RemoveSharedObject(otherQueue);
}

TEST_F(TwoProcessTest, APutIntoAQueueWhoseLockAStoppedPeerHoldsEndsAtItsDeadlineWhileOtherAnswersFlow)
{
    const std::string heldName = ipctest::UniqueName("held");
    auto held = Common::CSharedQueue::Create(heldName, 64, 4096);
    ASSERT_TRUE(held) << held.Error();
    // Recorded so that TearDown removes this queue.
    queuesOfTheTest_.push_back(heldName);
    // In "hold" mode the peer takes the queue's lock and keeps it; the test waits until the lock
    // is seen held.
    ipctest::PeerProcess holder({IPC_TEST_PEER, "hold", heldName});
    ASSERT_TRUE(test::WaitUntil([&] { return ipctest::QueueLockHeld(heldName); }, std::chrono::seconds(10)));
    const std::uint32_t heldId = client_->Connect(heldName);
    ASSERT_NE(heldId, 0u);

    const auto start = std::chrono::steady_clock::now();
    auto stuck = std::async(std::launch::async, [&] {
        CMsgPack request(ipctest::kEcho), answer;
        // The 10 s request time-out is not what ends this call: the put gives up at its own
        // deadline, expected between 2900 and 4500 ms, with IPC_ERR_SEND.
        const int code = client_->Request(heldId, request, answer, 10000);
        return std::make_pair(code, std::chrono::steady_clock::now() - start);
    });
    // Meanwhile the live peer's answers come through.
    int answered = 0;
    // Echoes to the live peer every 50 ms while the stuck request waits; at least 10 answers over
    // about 3 s show that receiving goes on.
    while (stuck.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(8)) {
        CMsgPack answer;
        ASSERT_EQ(Request(ipctest::kEcho, {1}, answer, 1000), IPC_OK);
        ++answered;
        std::this_thread::sleep_for(milliseconds(50));
    }
    const auto [code, waited] = stuck.get();
    EXPECT_EQ(code, IPC_ERR_SEND);
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_LT(waited, std::chrono::milliseconds(4500));
    EXPECT_GE(answered, 10);

    // Known to be held, the lock is not waited for again.
    CMsgPack again(ipctest::kEcho);
    const auto retry = std::chrono::steady_clock::now();
    EXPECT_EQ(client_->Send(heldId, again), IPC_ERR_SEND);
    // The second send fails within 500 ms instead of waiting for the lock again.
    EXPECT_LT(std::chrono::steady_clock::now() - retry, std::chrono::milliseconds(500));
    // Its holder killed, the queue works again at once.
    holder.Kill();
    EXPECT_EQ(client_->Send(heldId, again), IPC_OK);
    // After the holder is killed, the send gets through and the message is the one waiting in the
    // queue.
    EXPECT_EQ((*held)->Waiting(), std::optional<std::size_t>(1));
}

// How a peer goes wrong while it has the lock of our queue.
struct LockTaker {
    const char* mode;  // of IpcTestPeer
    // Whether the peer keeps the lock and stays running, or exits with code 0 first.
    bool staysAlive;
};

class LockTakerTest : public ::testing::TestWithParam<LockTaker> {};

TEST_P(LockTakerTest, ShutdownEnds)
{
    const std::string name = ipctest::UniqueName("locked");
    // The peer is pointed at this unit's own queue.
    auto unit = CMessageUnit::Create(name);
    ASSERT_TRUE(unit);
    ipctest::PeerProcess taker({IPC_TEST_PEER, GetParam().mode, name});
    if (GetParam().staysAlive)
        ASSERT_TRUE(test::WaitUntil([&] { return ipctest::QueueLockHeld(name); }, std::chrono::seconds(10)));
    else
        ASSERT_EQ(taker.Join(std::chrono::seconds(5)), 0);

    // Destroy on another thread, so that a hang fails the test instead of stalling it.
    std::promise<void> destroyed;
    auto done = destroyed.get_future();
    std::thread([owned = std::move(*unit), &destroyed]() mutable {
        owned.reset();
        destroyed.set_value();
    }).detach();
    EXPECT_EQ(done.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Shutdown also removes the unit's shared queue, even when a live peer holds its lock.
    EXPECT_FALSE(ipctest::SharedObjectExists(name));
}

// "wedge" and "half" peers exit; "hold" keeps running with the lock.
INSTANTIATE_TEST_SUITE_P(Peers, LockTakerTest,
                         ::testing::Values(LockTaker {"wedge", false}, LockTaker {"half", false},
                                           LockTaker {"hold", true}),
                         [](const auto& info) { return std::string(info.param.mode); });

}  // namespace
