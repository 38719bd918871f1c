// Arbitrary queue messages into a message unit's receive path. The input is a series of
// messages, each a 16-bit little-endian length (cut to a queue slot) and its bytes.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ipc/IpcCodes.h"
#include "ipc/MessageUnitClient.h"

namespace {

Common::CMessageUnitClient& Unit()
{
    static const std::shared_ptr<Common::CMessageUnitClient> unit = [] {
        auto made = Common::CMessageUnit::Create<Common::CMessageUnitClient>();
        if (!made)
            std::abort();
        // Handlers that read what they get, so that a bad payload would show.
        for (std::uint8_t type : {0, 2, 15, 16, 17}) {
            (*made)->SetHandler(type, [](std::shared_ptr<Common::CMsgPack> packet) {
                volatile std::uint8_t sum = 0;
                for (std::uint8_t byte : packet->GetPayload())
                    sum += byte;
                if (packet->GetPayload().size() != packet->header.total_length)
                    std::abort();
            });
        }
        return *made;
    }();
    return *unit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Common::CMessageUnitClient& unit = Unit();
    while (size >= 2) {
        std::size_t length = data[0] | static_cast<std::size_t>(data[1]) << 8;
        data += 2;
        size -= 2;
        length = std::min({length, size, Common::kQueueMessageSize});
        unit.OnReceive(data, length);
        data += length;
        size -= length;
    }
    // The reassembly table stays bounded whatever arrives.
    if (unit.PendingMessages() > 64)
        std::abort();
    return 0;
}
