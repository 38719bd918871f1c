/*
 * Checks the packet layer of the IPC code: how the 20-byte header is encoded and decoded, how a
 * new packet fills its header, and how copies and answers share payload and header. It also covers
 * the DES-enciphered and RSA protobuf round trips and the random strings used for queue names and
 * session keys. Each test builds packets directly and reads header fields and payload bytes, so no
 * queue or second process is involved.
 */
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "ipc/DesCipher.h"
#include "ipc/MsgPack.h"
#include "ipc/RandomString.h"
#include "ipc/RsaCipher.h"

namespace {

using Common::CMsgPack;
using Common::CPackHeader;

TEST(MsgPackTest, HeaderIsTwentyLittleEndianBytes)
{
    CPackHeader header;
    header.flags = 0x38;
    header.type = 15;
    header.result = 3;
    header.chunk_length = 0x0FEC;
    header.total_length = 0x01020304;
    header.source_id = 0xA1B2C3D4;
    header.packet_id = 0x11223344;
    std::uint8_t bytes[20] = {};
    header.Encode(bytes);
    // Byte 0 is flags, byte 1 type, byte 2 result, and the fourth byte stays zero. Then come four
    // 32-bit little-endian words, so chunk_length 0x0FEC is written EC 0F 00 00 and total_length
    // 0x01020304 as 04 03 02 01.
    const std::uint8_t expected[20] = {0x38, 15,   3,    0,    0xEC, 0x0F, 0,    0,    0x04, 0x03,
                                       0x02, 0x01, 0xD4, 0xC3, 0xB2, 0xA1, 0x44, 0x33, 0x22, 0x11};
    EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
    const CPackHeader back = CPackHeader::Decode(bytes);
    EXPECT_EQ(back.packet_id, header.packet_id);
    EXPECT_EQ(back.source_id, header.source_id);
    EXPECT_EQ(back.total_length, header.total_length);
}

TEST(MsgPackTest, NewPacketCarriesBaseFlagAndTimeId)
{
    const auto before = std::chrono::system_clock::now();
    const CMsgPack packet(7);
    EXPECT_EQ(packet.header.flags, Common::PACK_FLAG_BASE);
    EXPECT_EQ(packet.header.type, 7);
    EXPECT_EQ(packet.header.source_id, 0u);
    EXPECT_EQ(packet.header.total_length, 0u);
    // packet_id keeps a value below 1000 above bit 20 and the low 20 bits of the Unix seconds at
    // creation below it.
    EXPECT_LT(packet.header.packet_id >> 20, 1000u);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(before.time_since_epoch()).count();
    const std::uint32_t low = packet.header.packet_id & 0xFFFFF;
    // The seconds may have ticked over between the two readings.
    EXPECT_TRUE(low == (seconds & 0xFFFFF) || low == ((seconds + 1) & 0xFFFFF));
}

TEST(MsgPackTest, CopiesShareThePayloadAndAnswersKeepTheRequestHeader)
{
    CMsgPack request(16);
    // A flag is added beyond the base one so that CopyHeader can be seen carrying flags over.
    request.header.flags |= Common::PACK_FLAG_WAIT;
    const std::uint8_t bytes[] = {1, 2, 3};
    request.SetPayload(bytes, sizeof bytes);
    // SetPayload sets total_length to the byte count it was given.
    EXPECT_EQ(request.header.total_length, 3u);

    CMsgPack answer;
    answer.CopyHeader(request);
    EXPECT_EQ(answer.header.packet_id, request.header.packet_id);
    EXPECT_EQ(answer.header.type, 16);
    EXPECT_EQ(answer.header.flags, request.header.flags);
    // A null pointer with size 0 is accepted and empties both the payload and total_length.
    answer.SetPayload(nullptr, 0);
    EXPECT_EQ(answer.header.total_length, 0u);
    EXPECT_TRUE(answer.GetPayload().empty());

    const CMsgPack copy = request;
    // Copying a packet shares its payload buffer instead of duplicating it; both hold the same
    // pointer.
    EXPECT_EQ(copy.SharedPayload().get(), request.SharedPayload().get());
}

TEST(MsgPackTest, SerializeAndParseRoundTripUnderTheSessionKey)
{
    const std::string key = Common::RandomString(Common::kSessionKeyLength);
    google::protobuf::StringValue message;
    message.set_value("macro 1");
    CMsgPack packet(4);
    ASSERT_TRUE(packet.SerializeTo(message, key));
    // The cipher text is padded to whole 8-byte DES blocks, and total_length follows the
    // enciphered size.
    EXPECT_EQ(packet.header.total_length % 8, 0u);
    EXPECT_EQ(packet.header.total_length, packet.GetPayload().size());

    const CMsgPack kept = packet;
    google::protobuf::StringValue parsed;
    ASSERT_TRUE(packet.ParseFrom(parsed, key));
    EXPECT_EQ(parsed.value(), "macro 1");
    // After parsing, total_length is back to the plain message size.
    EXPECT_EQ(packet.header.total_length, message.ByteSizeLong());
    // A copy made before parsing still holds the enciphered bytes.
    EXPECT_EQ(kept.GetPayload().size() % 8, 0u);
    // ParseFrom gives the packet a new payload instead of rewriting the shared one, so the earlier
    // copy keeps its longer, block-sized bytes.
    EXPECT_NE(kept.GetPayload().size(), packet.GetPayload().size());
}

TEST(MsgPackTest, ParseFailsOnMalformedPayloads)
{
    const std::string key = "abcdefgh";
    google::protobuf::StringValue parsed;
    CMsgPack notBlocks;
    const std::uint8_t odd[12] = {};
    notBlocks.SetPayload(odd, sizeof odd);
    // 12 bytes are not a whole number of 8-byte blocks, so parsing fails and total_length is left
    // at 12.
    EXPECT_FALSE(notBlocks.ParseFrom(parsed, key));
    EXPECT_EQ(notBlocks.header.total_length, 12u);

    CMsgPack empty;
    // A packet with no payload cannot be parsed either.
    EXPECT_FALSE(empty.ParseFrom(parsed, key));

    // Valid cipher text whose plain text is no message: an unfinished field tag.
    const std::uint8_t plain[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto sealed = Common::CDesCipher::Encrypt(plain, sizeof plain, key);
    CMsgPack garbage;
    garbage.SetPayload(sealed.data(), sealed.size());
    EXPECT_FALSE(garbage.ParseFrom(parsed, key));
}

TEST(MsgPackTest, RsaRefusesMessagesLongerThanTheBlock)
{
    Common::CRsaPublicKey key;
    // A 1024-bit key gives a 128-byte block: 200 bytes of text cannot fit, while "short"
    // serialises to exactly one 128-byte block.
    key.bits = 1024;
    key.modulus[0] = 0xC3;
    key.modulus[127] = 0x01;
    key.exponent[127] = 3;
    google::protobuf::StringValue message;
    message.set_value(std::string(200, 'x'));
    CMsgPack packet(1);
    EXPECT_FALSE(packet.SerializeRsa(message, key));
    message.set_value("short");
    ASSERT_TRUE(packet.SerializeRsa(message, key));
    EXPECT_EQ(packet.header.total_length, 128u);
}

TEST(RandomStringTest, DrawsFromTheAlphabetWithoutRepeating)
{
    const std::string alphabet = Common::kRandomAlphabet;
    const std::string first = Common::RandomString(Common::kQueueNameLength);
    // Queue names are 12 characters and session keys 8, all drawn from kRandomAlphabet; two draws
    // in a row are expected to differ.
    ASSERT_EQ(first.size(), 12u);
    EXPECT_EQ(first.find_first_not_of(alphabet), std::string::npos);
    EXPECT_NE(first, Common::RandomString(Common::kQueueNameLength));
    EXPECT_EQ(Common::RandomString(Common::kSessionKeyLength).size(), 8u);
}

}  // namespace
