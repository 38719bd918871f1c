/*
 * Writes and reads the 20-byte header field by field, builds packet ids from the clock, and holds
 * the payload as a shared, unchangeable vector that SetPayload replaces whole. The three cipher
 * methods turn a protobuf message into bytes, encipher them with DES or RSA and make the result
 * the payload; ParseFrom reverses the DES case.
 */
#include "ipc/MsgPack.h"

#include <google/protobuf/message_lite.h>

#include <chrono>

#include "ipc/DesCipher.h"
#include "ipc/RsaCipher.h"
#include "plat/sys/LittleEndian.h"

namespace Common {
namespace {

// Lets GetPayload return a reference when there is no payload.
const std::vector<std::uint8_t> kEmpty;

std::string SerializeMessage(const google::protobuf::MessageLite& message, bool& ok)
{
    std::string bytes;
    // IsInitialized runs first, so a message with missing required fields fails before it is
    // serialised.
    ok = message.IsInitialized() && message.SerializeToString(&bytes);
    return bytes;
}

}  // namespace

// out must hold 20 bytes: four one-byte fields at offsets 0 to 3, then four 32-bit fields at 4, 8,
// 12 and 16.
void CPackHeader::Encode(std::uint8_t* out) const
{
    out[0] = flags;
    out[1] = type;
    out[2] = result;
    out[3] = reserved;
    plat::StoreLittle32(out + 4, chunk_length);
    plat::StoreLittle32(out + 8, total_length);
    plat::StoreLittle32(out + 12, source_id);
    plat::StoreLittle32(out + 16, packet_id);
}

CPackHeader CPackHeader::Decode(const std::uint8_t* in)
{
    CPackHeader header;
    header.flags = in[0];
    header.type = in[1];
    header.result = in[2];
    header.reserved = in[3];
    header.chunk_length = plat::LoadLittle32(in + 4);
    header.total_length = plat::LoadLittle32(in + 8);
    header.source_id = plat::LoadLittle32(in + 12);
    header.packet_id = plat::LoadLittle32(in + 16);
    return header;
}

CMsgPack::CMsgPack(std::uint8_t type, std::uint8_t result)
{
    header.type = type;
    header.result = result;
    header.packet_id = NewPacketId();
}

std::uint32_t CMsgPack::NewPacketId()
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    // Sub-second milliseconds are the same in local time as in UTC.
    const auto millis = static_cast<std::uint32_t>(duration_cast<milliseconds>(now).count() % 1000);
    const auto seconds = static_cast<std::uint32_t>(duration_cast<std::chrono::seconds>(now).count());
    // For example, 12.345 s after the epoch gives 345 << 20 | 12 = 361758732. The seconds part
    // wraps every 1048576 seconds, and the millisecond (below 1000) fits in 12 bits.
    return millis << 20 | (seconds & 0xFFFFFu);
}

void CMsgPack::CopyHeader(const CMsgPack& from)
{
    header = from.header;
}

void CMsgPack::SetPayload(const std::uint8_t* data, std::size_t size)
{
    // An empty input stores no payload, and total_length becomes 0.
    SetPayload(size == 0 ? nullptr : std::make_shared<const std::vector<std::uint8_t>>(data, data + size));
}

void CMsgPack::SetPayload(Payload payload)
{
    payload_ = std::move(payload);
    header.total_length = payload_ ? static_cast<std::uint32_t>(payload_->size()) : 0;
}

const std::vector<std::uint8_t>& CMsgPack::GetPayload() const
{
    return payload_ ? *payload_ : kEmpty;
}

bool CMsgPack::SerializeTo(const google::protobuf::MessageLite& message, std::string_view key)
{
    bool ok = false;
    const std::string plain = SerializeMessage(message, ok);
    if (!ok)
        return false;
    auto sealed = CDesCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                      plain.size(), key);
    // An empty cipher result counts as failure, and the payload is left as it was.
    if (sealed.empty())
        return false;
    SetPayload(std::make_shared<const std::vector<std::uint8_t>>(std::move(sealed)));
    return true;
}

bool CMsgPack::ParseFrom(google::protobuf::MessageLite& message, std::string_view key)
{
    // Copies of this packet share the payload; they keep the enciphered bytes.
    std::vector<std::uint8_t> plain = GetPayload();
    // If deciphering fails, the payload keeps its enciphered bytes.
    if (!CDesCipher::Decrypt(plain, key))
        return false;
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(plain));
    // The plain bytes replace the payload before parsing, so they stay even when the parse fails.
    SetPayload(shared);
    return message.ParseFromArray(shared->data(), static_cast<int>(shared->size()));
}

bool CMsgPack::SerializeRsa(const google::protobuf::MessageLite& message, const CRsaPublicKey& key)
{
    bool ok = false;
    const std::string plain = SerializeMessage(message, ok);
    if (!ok)
        return false;
    auto sealed = CRsaCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                      plain.size(), key);
    if (sealed.empty())
        return false;
    SetPayload(std::make_shared<const std::vector<std::uint8_t>>(std::move(sealed)));
    return true;
}

}  // namespace Common
