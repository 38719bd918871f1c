/*
 * Tests CMessageUnitClient on top of the queues. It checks how a payload is cut into slot-sized
 * messages and how requests fail without a destination. Most tests use two units of one process,
 * each connected to the other's queue: concurrent requests sharing one packet id, posted messages,
 * unhandled types, junk input fed straight to OnReceive, disconnecting, and process watches.
 * MakeUnit records a test failure and returns null when a unit cannot be created.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "IpcTestSupport.h"
#include "ipc/MessageQueueRecv.h"
#include "ipc/MessageUnitClient.h"
#include "plat/sys/Process.h"
#include "support/WaitUntil.h"

namespace {

using namespace Common;
using Bytes = std::vector<std::uint8_t>;

std::shared_ptr<CMessageUnitClient> MakeUnit(const std::string& prefix)
{
    auto unit = CMessageUnit::Create<CMessageUnitClient>(ipctest::UniqueName(prefix));
    EXPECT_TRUE(unit) << unit.Error();
    return unit ? *unit : nullptr;
}

TEST(MessageUnitTest, PayloadsAreCutIntoQueueSlots)
{
    auto queue = CMessageQueueRecv::Create(ipctest::UniqueName("slots"));
    ASSERT_TRUE(queue);
    std::mutex mutex;
    std::vector<std::size_t> sizes;
    (*queue)->SetCallback([&](const std::uint8_t*, std::size_t size, std::unique_lock<std::mutex>&) {
        std::lock_guard lock(mutex);
        sizes.push_back(size);
    });
    auto unit = MakeUnit("cutter");
    ASSERT_TRUE(unit && unit->ConnectServer((*queue)->GetName()));

    struct Case {
        std::size_t payload;
        std::multiset<std::size_t> messages;
    };
    // An empty packet is one 20-byte message, so each 4096-byte slot carries 20 header bytes and
    // 4076 payload bytes. 4077 bytes therefore need a full slot plus 21 bytes (20 + 1), and 3 ×
    // 4076 fills exactly three slots. The sizes are compared as a multiset, because arrival order
    // is not checked.
    const Case cases[] = {
        {0, {20}},
        {4076, {4096}},
        {4077, {4096, 21}},
        {3 * 4076, {4096, 4096, 4096}},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(mutex);
            sizes.clear();
        }
        CMsgPack packet(20);
        const Bytes payload(c.payload, 0x5a);
        packet.SetPayload(payload.data(), payload.size());
        ASSERT_EQ(unit->SendServer(packet), IPC_OK) << c.payload;
        ASSERT_TRUE(test::WaitUntil(
            [&] {
                std::lock_guard lock(mutex);
                return sizes.size() == c.messages.size();
            },
            std::chrono::seconds(5)));
        std::lock_guard lock(mutex);
        EXPECT_EQ(std::multiset<std::size_t>(sizes.begin(), sizes.end()), c.messages) << c.payload;
    }
}

TEST(MessageUnitTest, NoDestinationFailsAtOnce)
{
    auto unit = MakeUnit("nodest");
    ASSERT_TRUE(unit);
    CMsgPack request(3);
    CMsgPack answer;
    const auto start = std::chrono::steady_clock::now();
    // Without ConnectServer, the request fails at once instead of waiting out its 3000 ms limit.
    // Send to an unknown destination id fails the same way.
    EXPECT_EQ(unit->RequestServer(request, answer, 3000), IPC_ERR_NO_DESTINATION);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(unit->GetLastError(), IPC_ERR_NO_DESTINATION);
    EXPECT_EQ(unit->Send(12345, request), IPC_ERR_NO_DESTINATION);

    // Connecting to an absent queue fails with IPC_ERR_CONNECT, and no server id is assigned.
    EXPECT_FALSE(unit->ConnectServer(ipctest::UniqueName("absent")));
    EXPECT_EQ(unit->GetLastError(), IPC_ERR_CONNECT);
    EXPECT_EQ(unit->GetServerId(), 0u);
}

// Two units of one process talk to each other; the server answers with its handler.
class UnitPairTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        client_ = MakeUnit("client");
        server_ = MakeUnit("server");
        ASSERT_TRUE(client_ && server_);
        // Each unit's server is the other's queue, so the server unit can answer through
        // AnswerServer.
        ASSERT_TRUE(client_->ConnectServer(server_->GetQueueName()));
        ASSERT_TRUE(server_->ConnectServer(client_->GetQueueName()));
    }

    std::shared_ptr<CMessageUnitClient> client_;
    std::shared_ptr<CMessageUnitClient> server_;
};

TEST_F(UnitPairTest, ConcurrentRequestsOfOneMillisecondGetTheirOwnAnswers)
{
    std::mutex mutex;
    std::set<std::uint32_t> seenIds;
    server_->SetHandler(3, [&](std::shared_ptr<CMsgPack> request) {
        {
            std::lock_guard lock(mutex);
            seenIds.insert(request->header.packet_id);
        }
        CMsgPack answer;
        answer.CopyHeader(*request);
        answer.SetPayload(request->SharedPayload());
        // The answer's result is the first payload byte, which is i, so each thread can tell that
        // it got the answer to its own request.
        answer.header.result = request->GetPayload().at(0);
        EXPECT_EQ(server_->AnswerServer(answer), IPC_OK);
    });
    client_->SetSourceId(77);

    constexpr int kRequests = 8;
    // All eight requests are given the same packet id. The server still sees eight distinct ids,
    // which shows that the unit puts its own id on each request it sends.
    const std::uint32_t sameId = CMsgPack::NewPacketId();
    std::vector<std::thread> threads;
    std::atomic<int> correct {0};
    for (int i = 0; i < kRequests; ++i) {
        threads.emplace_back([&, i] {
            CMsgPack request(3);
            request.header.packet_id = sameId;
            // At 5000 + i bytes, each payload needs two queue messages, so the pieces of all eight
            // requests are in the queues at the same time.
            const Bytes payload(5000 + i, static_cast<std::uint8_t>(i));
            request.SetPayload(payload.data(), payload.size());
            CMsgPack answer;
            if (client_->RequestServer(request, answer, 3000) == IPC_OK &&
                answer.GetPayload() == payload && answer.header.result == i &&
                (answer.header.flags & PACK_FLAG_ANSWER) && answer.header.source_id == 0)
                ++correct;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(correct, kRequests);
    EXPECT_EQ(seenIds.size(), static_cast<std::size_t>(kRequests));
}

TEST_F(UnitPairTest, HandlersGetPostedMessagesAndRequestsWithoutOne)
{
    std::atomic<int> posted {0};
    std::atomic<std::uint32_t> source {0};
    server_->SetHandler(20, [&](std::shared_ptr<CMsgPack> packet) {
        source = packet->header.source_id;
        ++posted;
    });
    client_->SetSourceId(0xBEEF);
    CMsgPack message(20);
    ASSERT_EQ(client_->SendServer(message), IPC_OK);
    ASSERT_TRUE(test::WaitUntil([&] { return posted == 1; }, std::chrono::seconds(5)));
    // The posted message carries the source id the client set, 0xBEEF.
    EXPECT_EQ(source, 0xBEEFu);

    // Nobody handles type 21: the request is dropped and times out.
    CMsgPack request(21);
    CMsgPack answer;
    // With no handler for type 21, nothing answers, so the request returns IPC_ERR_TIMEOUT after
    // its 100 ms limit and the same code becomes the last error.
    EXPECT_EQ(client_->RequestServer(request, answer, 100), IPC_ERR_TIMEOUT);
    EXPECT_EQ(client_->GetLastError(), IPC_ERR_TIMEOUT);
}

TEST_F(UnitPairTest, MalformedQueueMessagesAreDroppedAndTrafficGoesOn)
{
    server_->SetHandler(3, [&](std::shared_ptr<CMsgPack> request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        EXPECT_EQ(server_->AnswerServer(answer), IPC_OK);
    });
    const std::uint8_t junk[25] = {0x20, 3, 0, 0, 0xff, 0xff, 0, 0};
    // A 25-byte piece and a 3-byte piece that are not valid messages go straight to OnReceive.
    // Neither may leave a pending message, and a normal request afterwards must still be answered.
    server_->OnReceive(junk, sizeof junk);
    server_->OnReceive(junk, 3);
    EXPECT_EQ(server_->PendingMessages(), 0u);

    CMsgPack request(3);
    CMsgPack answer;
    EXPECT_EQ(client_->RequestServer(request, answer, 3000), IPC_OK);
}

TEST_F(UnitPairTest, DisconnectedServerIsNoDestination)
{
    client_->DisconnectServer();
    CMsgPack message(20);
    EXPECT_EQ(client_->SendServer(message), IPC_ERR_NO_DESTINATION);
    // After DisconnectServer, sending fails with IPC_ERR_NO_DESTINATION and the server id is back
    // to 0.
    EXPECT_EQ(client_->GetServerId(), 0u);
}

TEST_F(UnitPairTest, ForgottenDestinationsTakeTheirWatchesAlong)
{
    // This process outlives every watch: only forgetting the destination ends one.
    for (int i = 0; i < 200; ++i) {
        const std::uint32_t destination = server_->Connect(client_->GetQueueName());
        ASSERT_NE(destination, 0u);
        // Watching this process's own id can never report an exit. Only RemoveDestination can end
        // the watch.
        server_->WatchProcess(destination, plat::Process::CurrentId());
        server_->RemoveDestination(destination);
    }
    // OwnThreads must drop to zero within five seconds after 200 destinations were each watched
    // and then removed.
    EXPECT_TRUE(test::WaitUntil([&] { return server_->OwnThreads() == 0; }, std::chrono::seconds(5)))
        << server_->OwnThreads() << " threads left";
}

TEST_F(UnitPairTest, AProcessThatCannotBeWatchedCountsAsEnded)
{
    std::atomic<int> error {0};
    client_->SetErrorCallback([&](int code) { error = code; });
    constexpr int kNoSuchProcess = 0x3FFFFFFF;  // above any pid_max
    client_->WatchServerProcess(kNoSuchProcess);
    // A watch that cannot be set up is reported to the error callback as IPC_ERR_PEER_EXIT. The
    // server is then dropped, so a later SendServer fails with IPC_ERR_NO_DESTINATION.
    ASSERT_TRUE(test::WaitUntil([&] { return error == IPC_ERR_PEER_EXIT; }, std::chrono::seconds(5)));
    CMsgPack message(20);
    EXPECT_EQ(client_->SendServer(message), IPC_ERR_NO_DESTINATION);
}

}  // namespace
