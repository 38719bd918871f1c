/*
 * Checks CReassembler, which rebuilds messages sent as chunks that each start with a packet
 * header. It drops chunks whose header fields disagree with each other or with the bytes carried,
 * and returns single-chunk messages at once. Interleaved messages are kept apart by packet id, and
 * a partial message is discarded when a chunk no longer fits it. The oldest partial message is
 * evicted when the table's message-count or byte limit would be exceeded. Chunk() builds the wire
 * form and Add() feeds it in; each test reads the Outcome's packet, dropped and evicted fields
 * together with PendingMessages and PendingBytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ipc/Reassembler.h"

namespace {

using Common::CPackHeader;
using Common::CReassembler;
using Bytes = std::vector<std::uint8_t>;

// UINT32_MAX means "use the real size", so a test can pass any other chunkLength to build a header
// that lies about what it carries.
Bytes Chunk(std::uint32_t packetId, std::uint32_t total, const Bytes& bytes,
            std::uint32_t chunkLength = UINT32_MAX)
{
    CPackHeader header;
    header.type = 16;
    header.packet_id = packetId;
    header.total_length = total;
    header.chunk_length = chunkLength == UINT32_MAX ? static_cast<std::uint32_t>(bytes.size()) : chunkLength;
    // The header takes the first kPackHeaderSize bytes and the chunk's bytes follow it.
    Bytes message(Common::kPackHeaderSize);
    header.Encode(message.data());
    message.insert(message.end(), bytes.begin(), bytes.end());
    return message;
}

// Byte values wrap modulo 256: Filled(4076, 3) holds 3, 4, ..., 255, 0, 1, ..., so equal payloads
// prove both content and order.
Bytes Filled(std::size_t size, std::uint8_t first)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

CReassembler::Outcome Add(CReassembler& reassembler, const Bytes& message)
{
    return reassembler.Add(message.data(), message.size());
}

TEST(ReassemblerTest, DropsChunksWhoseHeaderCannotBeTrusted)
{
    struct Case {
        const char* what;
        Bytes message;
    };
    // 4076 bytes is the largest chunk accepted; the case with 4077 bytes is dropped.
    const Bytes full = Filled(4076, 0);
    Bytes truncated = Chunk(1, 8, Filled(8, 0));
    // 19 bytes, one short of a whole header.
    truncated.resize(19);
    const Case cases[] = {
        {"shorter than a header", truncated},
        {"chunk above 4076 bytes", Chunk(1, 9000, Filled(4077, 0))},
        {"chunk above its total", Chunk(1, 10, Filled(11, 0))},
        {"claims more than it carries", Chunk(1, 100, Filled(10, 0), 50)},
        {"claims less than it carries", Chunk(1, 100, Filled(10, 0), 5)},
        {"total above 16 MiB", Chunk(1, (16u << 20) + 1, full)},
        {"empty chunk of a longer message", Chunk(1, 100, {})},
    };
    // Each case gets a fresh reassembler and must end with no packet, a reason for the drop, and
    // nothing pending.
    for (const auto& c : cases) {
        CReassembler reassembler;
        const auto outcome = Add(reassembler, c.message);
        EXPECT_FALSE(outcome.packet) << c.what;
        EXPECT_NE(outcome.dropped, nullptr) << c.what;
        EXPECT_EQ(reassembler.PendingMessages(), 0u) << c.what;
    }
}

TEST(ReassemblerTest, SingleChunksAreCompleteAtOnce)
{
    CReassembler reassembler;
    // A total of 0 with an empty chunk is a complete message. An empty chunk of a message with a
    // larger total is dropped instead.
    const auto empty = Add(reassembler, Chunk(5, 0, {}));
    ASSERT_TRUE(empty.packet);
    EXPECT_TRUE(empty.packet->GetPayload().empty());
    EXPECT_EQ(empty.packet->header.type, 16);

    // One maximal chunk whose size equals the total completes at once without ever being pending.
    const auto slot = Add(reassembler, Chunk(6, 4076, Filled(4076, 3)));
    ASSERT_TRUE(slot.packet);
    EXPECT_EQ(slot.packet->GetPayload(), Filled(4076, 3));
    EXPECT_EQ(reassembler.PendingMessages(), 0u);
}

TEST(ReassemblerTest, InterleavedMessagesComeBackWhole)
{
    CReassembler reassembler;
    // a needs three chunks (4076 + 4076 + 10 = 8162) and b two (4076 + 1), so b starts after a but
    // finishes first.
    const Bytes a = Filled(4076 + 4076 + 10, 1);
    const Bytes b = Filled(4076 + 1, 100);
    auto part = [](const Bytes& bytes, std::size_t from, std::size_t size) {
        return Bytes(bytes.begin() + from, bytes.begin() + from + size);
    };
    EXPECT_FALSE(Add(reassembler, Chunk(1, a.size(), part(a, 0, 4076))).packet);
    EXPECT_FALSE(Add(reassembler, Chunk(2, b.size(), part(b, 0, 4076))).packet);
    EXPECT_FALSE(Add(reassembler, Chunk(1, a.size(), part(a, 4076, 4076))).packet);
    EXPECT_EQ(reassembler.PendingMessages(), 2u);
    const auto second = Add(reassembler, Chunk(2, b.size(), part(b, 4076, 1)));
    ASSERT_TRUE(second.packet);
    EXPECT_EQ(second.packet->GetPayload(), b);
    // The offset 8152 is 2 × 4076, where a's third chunk begins.
    const auto first = Add(reassembler, Chunk(1, a.size(), part(a, 8152, 10)));
    ASSERT_TRUE(first.packet);
    EXPECT_EQ(first.packet->GetPayload(), a);
    EXPECT_EQ(first.packet->header.total_length, a.size());
    EXPECT_EQ(reassembler.PendingMessages(), 0u);
    EXPECT_EQ(reassembler.PendingBytes(), 0u);
}

TEST(ReassemblerTest, ChunksThatDoNotAddUpDiscardThePartialMessage)
{
    CReassembler reassembler;
    // After 4076 of 5000 bytes, 924 are still expected.
    EXPECT_FALSE(Add(reassembler, Chunk(1, 5000, Filled(4076, 0))).packet);
    // Same id, other total: the partial message cannot be trusted any more.
    const auto other = Add(reassembler, Chunk(1, 6000, Filled(100, 0)));
    EXPECT_NE(other.dropped, nullptr);
    EXPECT_EQ(reassembler.PendingMessages(), 0u);

    EXPECT_FALSE(Add(reassembler, Chunk(2, 5000, Filled(4076, 0))).packet);
    // 4076 + 1000 = 5076 overruns the total of 5000, so message 2 is discarded and its bytes are
    // freed.
    const auto overrun = Add(reassembler, Chunk(2, 5000, Filled(1000, 0)));
    EXPECT_NE(overrun.dropped, nullptr);
    EXPECT_EQ(reassembler.PendingMessages(), 0u);
    EXPECT_EQ(reassembler.PendingBytes(), 0u);
}

TEST(ReassemblerTest, FullTableGivesUpTheOldestPartialMessage)
{
    // At most 2 partial messages and 1 MiB in all.
    CReassembler byCount(2, 1 << 20);
    Add(byCount, Chunk(1, 5000, Filled(4076, 0)));
    Add(byCount, Chunk(2, 5000, Filled(4076, 0)));
    // A third id with two messages already pending evicts the oldest one, message 1.
    const auto third = Add(byCount, Chunk(3, 5000, Filled(4076, 0)));
    EXPECT_EQ(third.evicted, 1u);
    EXPECT_EQ(byCount.PendingMessages(), 2u);
    // Message 1 is gone: its last chunk now starts nothing it could finish.
    EXPECT_FALSE(Add(byCount, Chunk(1, 5000, Filled(924, 0))).packet);
    // Message 3 completes: 4076 + 924 = 5000.
    EXPECT_TRUE(Add(byCount, Chunk(3, 5000, Filled(924, 0))).packet);

    // With a 10000-byte limit, two pending chunks hold 8152 bytes. Appending 4076 more to message
    // 2 would make 12228, so message 1 is evicted and message 2 keeps its 8152.
    CReassembler byBytes(64, 10000);
    Add(byBytes, Chunk(1, 9000, Filled(4076, 0)));
    Add(byBytes, Chunk(2, 9000, Filled(4076, 0)));
    // Appending to message 2 needs room: message 1 goes, message 2 stays.
    const auto more = Add(byBytes, Chunk(2, 9000, Filled(4076, 0)));
    EXPECT_EQ(more.evicted, 1u);
    EXPECT_EQ(byBytes.PendingMessages(), 1u);
    EXPECT_LE(byBytes.PendingBytes(), 10000u);
    // 8152 + 848 = 9000 completes message 2.
    EXPECT_TRUE(Add(byBytes, Chunk(2, 9000, Filled(848, 0))).packet);

    // A message bigger than the whole table cannot be kept.
    CReassembler tiny(64, 5000);
    Add(tiny, Chunk(1, 9000, Filled(4076, 0)));
    // The second chunk would make 8152 bytes against a 5000-byte limit with nothing else to evict,
    // so the message itself is dropped and PendingBytes returns to 0.
    const auto tooBig = Add(tiny, Chunk(1, 9000, Filled(4076, 0)));
    EXPECT_NE(tooBig.dropped, nullptr);
    EXPECT_EQ(tiny.PendingBytes(), 0u);
}

}  // namespace
