/*
 * Tests the two ends of a message queue. A receiver-created queue is owner-only and disappears
 * with its receiver, an existing queue is reopened with its waiting messages, and a queue with the
 * wrong layout is refused. A full-slot message arrives whole, clearing the callback returns
 * promptly and stops delivery, and the sending end opens only a queue that exists. Recorder stores
 * copies of delivered messages under its own mutex, for the test thread to count and compare.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "IpcTestSupport.h"
#include "ipc/IpcCodes.h"
#include "ipc/MessageQueueRecv.h"
#include "ipc/MessageQueueSend.h"
#include "ipc/SharedQueue.h"
#include "support/WaitUntil.h"

namespace {

using Common::CMessageQueueRecv;
using Common::CMessageQueueSend;
using Common::CSharedQueue;

// Collects what the receiving threads hand over.
struct Recorder {
    std::mutex mutex;
    std::vector<std::vector<std::uint8_t>> messages;

    CMessageQueueRecv::Callback Callback()
    {
        return [this](const std::uint8_t* data, std::size_t size, std::unique_lock<std::mutex>&) {
            std::lock_guard lock(mutex);
            messages.emplace_back(data, data + size);
        };
    }
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return messages.size();
    }
};

TEST(MessageQueueTest, OwnQueueIsPrivateAndGoesAwayWithItsOwner)
{
    const std::string name = ipctest::UniqueName("own");
    {
        auto queue = CMessageQueueRecv::Create(name);
        ASSERT_TRUE(queue) << queue.Error();
        EXPECT_EQ((*queue)->GetName(), name);
        const auto permissions = std::filesystem::status("/dev/shm/" + name).permissions();
        // Only the owner may read and write the queue (0600); no execute bits, and nothing for
        // group or others.
        EXPECT_EQ(permissions, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // Leaving the scope destroys the receiver, and that removes the shared object.
    EXPECT_FALSE(ipctest::SharedObjectExists(name));

    auto unnamed = CMessageQueueRecv::Create();
    ASSERT_TRUE(unnamed);
    // Create with no name makes up a 12-character name.
    EXPECT_EQ((*unnamed)->GetName().size(), 12u);
}

TEST(MessageQueueTest, ExistingQueueIsOpenedNotRecreated)
{
    const std::string name = ipctest::UniqueName("existing");
    {
        // A queue of 64 slots of 4096 bytes each is made directly and filled before any receiver
        // exists. Both Put deadlines are one second away.
        auto made = CSharedQueue::Create(name, 64, 4096);
        ASSERT_TRUE(made) << made.Error();
        const auto soon = CSharedQueue::Clock::now() + std::chrono::seconds(1);
        for (const char* text : {"ab", "cd"})
            ASSERT_EQ((*made)->Put(reinterpret_cast<const std::uint8_t*>(text), 2, soon, soon),
                      CSharedQueue::PutResult::Sent);
    }
    auto queue = CMessageQueueRecv::Create(name);
    ASSERT_TRUE(queue) << queue.Error();
    EXPECT_EQ((*queue)->WaitingMessages(), 2);

    const std::string narrow = ipctest::UniqueName("narrow");
    // A queue with 4 slots of 100 bytes each exists but does not match the receiver's layout, so
    // Create fails. Since no receiver owns it, the test removes it itself.
    ASSERT_TRUE(CSharedQueue::Create(narrow, 4, 100));
    EXPECT_FALSE(CMessageQueueRecv::Create(narrow));
    ipctest::RemoveSharedObject(narrow);
}

TEST(MessageQueueTest, FullSlotArrivesWholeAndStopIsPrompt)
{
    const std::string name = ipctest::UniqueName("slot");
    auto queue = CMessageQueueRecv::Create(name);
    ASSERT_TRUE(queue);
    Recorder recorder;
    (*queue)->SetCallback(recorder.Callback());

    auto sender = CMessageQueueSend::Open(name);
    ASSERT_TRUE(sender) << sender.Error();
    // kQueueMessageSize bytes exactly fill one slot, so the largest possible message is checked to
    // arrive unchanged.
    std::vector<std::uint8_t> slot(Common::kQueueMessageSize);
    for (std::size_t i = 0; i < slot.size(); ++i)
        slot[i] = static_cast<std::uint8_t>(i * 31);
    ASSERT_TRUE((*sender)->Put(slot.data(), slot.size()));
    ASSERT_TRUE(test::WaitUntil([&] { return recorder.Count() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(recorder.messages[0], slot);

    // The threads are blocked in the queue and must be woken: a stop that only gave up
    // after its one-second bound would show here.
    const auto start = std::chrono::steady_clock::now();
    (*queue)->SetCallback(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // After the stop the old callback is never called again.
    ASSERT_TRUE((*sender)->Put(slot.data(), 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(recorder.Count(), 1u);
    EXPECT_EQ((*queue)->WaitingMessages(), 1);
}

TEST(MessageQueueTest, SendingNeedsAnExistingQueue)
{
    EXPECT_FALSE(CMessageQueueSend::Open(ipctest::UniqueName("missing")));
    // A name containing a slash is refused, like a name with no queue behind it.
    EXPECT_FALSE(CMessageQueueSend::Open("bad/name"));
}

}  // namespace
