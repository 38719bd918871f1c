#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ipc/RsaCipher.h"

namespace Common {

constexpr std::size_t kServerAddressSize = 548;
// The block holds at least the queue name and the key.
constexpr std::size_t kServerAddressMinSize = 296;

// "VornSrvNameAddr_<login name>_<host id in upper-case hex>".
std::string ServerAddressName(const std::string& loginName, std::uint32_t hostId);

// Copies the engine's address block of the current user into `buffer`. A bigger block is
// cut to 548 bytes, a smaller one is zero-filled, and one without room for the queue name
// and the key is refused. False (and a log record) when it cannot be opened or mapped.
[[nodiscard]] bool ReadServerAddress(std::uint32_t hostId, std::uint8_t (&buffer)[kServerAddressSize]);

// Removes what an engine that has ended left behind under `hostId`: the queue its address
// block names (unless it is `keepQueue`) and, with `withBlock`, the block itself. Nothing is
// touched while the process the block names still runs, or when the objects are not the
// user's own. Callers hold the engine's instance lock, so that no engine starts meanwhile.
void RemoveEndedServer(std::uint32_t hostId, const std::string& keepQueue, bool withBlock);

// What the host reads from the block.
struct CServerAddress {
    std::uint32_t processId = 0;  // the engine's, in bytes 0 to 3
    std::string queueName;
    CRsaPublicKey key;

    // False when the queue name at offset 4 is empty, not ended within its 32 bytes, or
    // not a usable object name.
    [[nodiscard]] bool Parse(const std::uint8_t (&block)[kServerAddressSize]);
};

}  // namespace Common
