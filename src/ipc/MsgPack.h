#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ipc/IpcCodes.h"

namespace google::protobuf {
class MessageLite;
}

namespace Common {

struct CRsaPublicKey;

// The 20 header bytes of every queue message, little-endian on the wire.
struct CPackHeader {
    std::uint8_t flags = PACK_FLAG_BASE;
    std::uint8_t type = 0;
    std::uint8_t result = 0;
    std::uint8_t reserved = 0;
    std::uint32_t chunk_length = 0;
    std::uint32_t total_length = 0;
    std::uint32_t source_id = 0;
    std::uint32_t packet_id = 0;

    void Encode(std::uint8_t* out) const;
    static CPackHeader Decode(const std::uint8_t* in);
};

using Payload = std::shared_ptr<const std::vector<std::uint8_t>>;

// One message between the host and the engine: a header and a payload that copies of the
// packet share.
class CMsgPack {
public:
    explicit CMsgPack(std::uint8_t type = 0, std::uint8_t result = 0);

    // The millisecond of the local time in the top 12 bits, the low 20 bits of the Unix
    // time in seconds below them.
    static std::uint32_t NewPacketId();

    // Takes all header fields of `from` (an answer keeps its request's type, flags and id).
    void CopyHeader(const CMsgPack& from);
    void SetPayload(const std::uint8_t* data, std::size_t size);
    // Shares `payload`; total_length follows it.
    void SetPayload(Payload payload);
    const std::vector<std::uint8_t>& GetPayload() const;
    const Payload& SharedPayload() const { return payload_; }

    // Serialises and enciphers the message under the DES session key.
    [[nodiscard]] bool SerializeTo(const google::protobuf::MessageLite& message,
                                   std::string_view key);
    // Deciphers the payload (which loses its pad) and parses the message from it.
    [[nodiscard]] bool ParseFrom(google::protobuf::MessageLite& message, std::string_view key);
    // Serialises and enciphers the message with RSA for the registration.
    [[nodiscard]] bool SerializeRsa(const google::protobuf::MessageLite& message,
                                    const CRsaPublicKey& key);

    CPackHeader header;

private:
    Payload payload_;
};

}  // namespace Common
