// Arbitrary payloads into CMsgPack::ParseFrom. The first byte chooses whether the rest is
// taken as cipher text as it stands, or enciphered first so that the message parser sees
// arbitrary plain text; the next 8 bytes are the key.
#include <google/protobuf/stubs/logging.h>
#include <google/protobuf/wrappers.pb.h>

#include <cstdint>
#include <string>

#include "ipc/DesCipher.h"
#include "ipc/MsgPack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A string field that is not UTF-8 makes the library log a line per message, which would
    // spend the run writing to the terminal.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 9)
        return 0;
    const bool encipher = data[0] & 1;
    const std::string key(reinterpret_cast<const char*>(data + 1), 8);
    data += 9;
    size -= 9;
    Common::CMsgPack packet(4);
    if (encipher) {
        const auto sealed = Common::CDesCipher::Encrypt(data, size, key);
        packet.SetPayload(sealed.data(), sealed.size());
    } else {
        packet.SetPayload(data, size);
    }
    google::protobuf::StringValue message;
    if (packet.ParseFrom(message, key) && packet.header.total_length > size)
        __builtin_trap();
    return 0;
}
