#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "ipc/MsgPack.h"

namespace Common {

// Checks queue messages and puts chunked messages back together. Chunks of one message are
// appended in the order they are given, and the table of partial messages is bounded: when
// it is full, the oldest partial message makes room.
class CReassembler {
public:
    static constexpr std::size_t kMaxTotalLength = 16u << 20;
    static constexpr std::size_t kDefaultMaxEntries = 64;
    static constexpr std::size_t kDefaultMaxBytes = 2 * kMaxTotalLength;

    struct Outcome {
        // The message this chunk completed, if any.
        std::shared_ptr<CMsgPack> packet;
        // Why the chunk was thrown away, if it was.
        const char* dropped = nullptr;
        // Partial messages given up to make room.
        std::size_t evicted = 0;
    };

    explicit CReassembler(std::size_t maxEntries = kDefaultMaxEntries,
                          std::size_t maxBytes = kDefaultMaxBytes);

    // One queue message: a header and the bytes of one chunk.
    Outcome Add(const std::uint8_t* data, std::size_t size);
    std::size_t PendingMessages() const;
    std::size_t PendingBytes() const;

private:
    struct Entry {
        std::uint32_t total = 0;
        std::vector<std::uint8_t> bytes;
        std::uint64_t age = 0;
    };
    using Table = std::unordered_map<std::uint32_t, Entry>;

    void Erase(Table::iterator entry);
    // Drops the oldest partial messages other than `keep` until `more` bytes and, for a new
    // entry, one more entry fit. False when they cannot be made to fit.
    bool MakeRoom(std::size_t more, bool newEntry, const Entry* keep, std::size_t& evicted);

    const std::size_t maxEntries_;
    const std::size_t maxBytes_;
    mutable std::mutex mutex_;
    Table entries_;
    std::size_t bytes_ = 0;
    std::uint64_t nextAge_ = 0;
};

}  // namespace Common
