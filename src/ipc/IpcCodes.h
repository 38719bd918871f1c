#pragma once

#include <cstddef>
#include <cstdint>

namespace Common {

// Result codes of the transport; 0 is success.
constexpr int IPC_OK = 0;
constexpr int IPC_ERR_NO_DESTINATION = 12;
constexpr int IPC_ERR_CONNECT = 13;
constexpr int IPC_ERR_TIMEOUT = 14;
constexpr int IPC_ERR_SEND = 15;
constexpr int IPC_ERR_BAD_ANSWER = 17;
constexpr int IPC_ERR_PEER_EXIT = 21;

// Bits of a packet's `flags`.
constexpr std::uint8_t PACK_FLAG_WAIT = 0x08;
constexpr std::uint8_t PACK_FLAG_ANSWER = 0x10;
constexpr std::uint8_t PACK_FLAG_BASE = 0x20;

// A queue slot: the packet header and one chunk of payload.
constexpr std::size_t kPackHeaderSize = 20;
constexpr std::size_t kQueueMessageSize = 4096;
constexpr std::size_t kMaxChunkPayload = kQueueMessageSize - kPackHeaderSize;
constexpr std::size_t kQueueCapacity = 64;

// The type of the packet the transport makes up when a watched peer ends.
constexpr std::uint8_t kPeerExitType = 2;

}  // namespace Common
