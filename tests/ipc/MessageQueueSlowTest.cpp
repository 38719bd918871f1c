/*
 * Fills a fresh queue with kQueueCapacity header-sized messages, which no receiver takes. It then
 * checks that one more Put fails only after blocking for roughly three seconds, and that exactly
 * 64 messages are still waiting.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "IpcTestSupport.h"
#include "ipc/IpcCodes.h"
#include "ipc/MessageQueueRecv.h"
#include "ipc/MessageQueueSend.h"

namespace {

TEST(MessageQueueSlowTest, SixtyFifthPutFailsAfterThreeSeconds)
{
    auto queue = Common::CMessageQueueRecv::Create(ipctest::UniqueName("full"));
    ASSERT_TRUE(queue);
    auto sender = Common::CMessageQueueSend::Open((*queue)->GetName());
    ASSERT_TRUE(sender);
    const std::uint8_t message[Common::kPackHeaderSize] = {};
    for (std::size_t i = 0; i < Common::kQueueCapacity; ++i)
        ASSERT_TRUE((*sender)->Put(message, sizeof message)) << i;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE((*sender)->Put(message, sizeof message));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The lower bound is 2900 ms instead of 3000, which leaves some slack for timer rounding.
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_EQ((*queue)->WaitingMessages(), 64);
}

}  // namespace
