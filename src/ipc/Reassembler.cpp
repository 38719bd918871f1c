/*
 * Checks each queue message's header and hands a message that fits in one chunk straight back. A
 * longer message's chunks are appended to a per-id entry in a mutex-guarded table until they reach
 * the total. bytes_ is the sum of all buffered chunk bytes; appending, Erase and the completion
 * path each keep it in step. When a new chunk would go over the byte or entry bound, MakeRoom
 * evicts whole partial messages, lowest age first, but never the entry being extended.
 */
#include "ipc/Reassembler.h"

#include <algorithm>

namespace Common {

// A limit of zero entries is raised to one; at zero, the entry check in MakeRoom would stay full
// and no chunked message could ever get an entry.
CReassembler::CReassembler(std::size_t maxEntries, std::size_t maxBytes)
    : maxEntries_(std::max<std::size_t>(maxEntries, 1)), maxBytes_(maxBytes)
{
}

CReassembler::Outcome CReassembler::Add(const std::uint8_t* data, std::size_t size)
{
    Outcome outcome;
    // The size is checked before Decode, which reads kPackHeaderSize bytes from data.
    if (size < kPackHeaderSize) {
        outcome.dropped = "message shorter than a packet header";
        return outcome;
    }
    const CPackHeader header = CPackHeader::Decode(data);
    const std::uint8_t* chunk = data + kPackHeaderSize;
    // The first failed check names the reason. The size check also guarantees that all
    // chunk_length bytes really follow the header in data.
    if (header.chunk_length > kMaxChunkPayload)
        outcome.dropped = "chunk longer than a queue slot holds";
    else if (header.chunk_length > header.total_length)
        outcome.dropped = "chunk longer than its message";
    else if (size != kPackHeaderSize + header.chunk_length)
        outcome.dropped = "chunk length does not match the queue message";
    else if (header.total_length > kMaxTotalLength)
        outcome.dropped = "message longer than 16 MiB";
    if (outcome.dropped)
        return outcome;

    // A whole message in one chunk never takes the lock or touches the table. A zero-length
    // message (chunk and total both 0) is accepted here as an empty packet.
    if (header.chunk_length == header.total_length) {
        outcome.packet = std::make_shared<CMsgPack>();
        outcome.packet->header = header;
        outcome.packet->SetPayload(chunk, header.chunk_length);
        return outcome;
    }
    // An empty chunk could never advance a longer message, so it is refused.
    if (header.chunk_length == 0) {
        outcome.dropped = "empty chunk of a longer message";
        return outcome;
    }

    std::lock_guard lock(mutex_);
    auto found = entries_.find(header.packet_id);
    // Example: an entry with total 100 holds 60 bytes and a 50-byte chunk arrives. 60 + 50 = 110 >
    // 100, so both the entry and the chunk are dropped.
    if (found != entries_.end() &&
        (found->second.total != header.total_length ||
         found->second.bytes.size() + header.chunk_length > found->second.total)) {
        // The chunks do not add up: neither the partial message nor this chunk can be trusted.
        Erase(found);
        outcome.dropped = "chunk does not fit the partial message with its id";
        return outcome;
    }
    // An existing entry is passed to MakeRoom as `keep`, so it is never evicted to make room for
    // its own chunk.
    const bool newEntry = found == entries_.end();
    if (!MakeRoom(header.chunk_length, newEntry, newEntry ? nullptr : &found->second,
                  outcome.evicted)) {
        // This partial message has lost a chunk for good, so it is discarded as well.
        if (!newEntry)
            Erase(entries_.find(header.packet_id));
        outcome.dropped = "partial message does not fit the reassembly table";
        return outcome;
    }
    if (newEntry) {
        Entry entry;
        entry.total = header.total_length;
        // Age is set once, from the first chunk. Eviction therefore follows the order in which
        // messages started, not the order of their latest chunks.
        entry.age = nextAge_++;
        found = entries_.emplace(header.packet_id, std::move(entry)).first;
    }
    Entry& entry = found->second;
    entry.bytes.insert(entry.bytes.end(), chunk, chunk + header.chunk_length);
    bytes_ += header.chunk_length;
    // An incomplete message returns with neither packet nor drop reason; evicted may still be
    // nonzero.
    if (entry.bytes.size() < entry.total)
        return outcome;

    outcome.packet = std::make_shared<CMsgPack>();
    outcome.packet->header = header;
    // The buffered bytes are moved into the shared payload rather than copied.
    outcome.packet->SetPayload(std::make_shared<const std::vector<std::uint8_t>>(std::move(entry.bytes)));
    // entry.bytes has just been moved from, so total is subtracted instead of bytes.size(). The
    // two are equal here, because overruns were refused above.
    bytes_ -= entry.total;
    entries_.erase(found);
    return outcome;
}

// Every removal from the table goes through here, so bytes_ stays the sum of all buffered chunks.
void CReassembler::Erase(Table::iterator entry)
{
    bytes_ -= entry->second.bytes.size();
    entries_.erase(entry);
}

// Each pass scans the whole table for the lowest age and evicts it. Example: with maxBytes 32 MiB,
// 30 MiB buffered and a 4 MiB chunk, entries are evicted until at most 28 MiB remain. If only
// `keep` is left and the chunk still does not fit, the result is false, after everything else has
// already been evicted.
bool CReassembler::MakeRoom(std::size_t more, bool newEntry, const Entry* keep, std::size_t& evicted)
{
    auto full = [&] {
        return bytes_ + more > maxBytes_ || (newEntry && entries_.size() >= maxEntries_);
    };
    while (full()) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (&it->second != keep && (oldest == entries_.end() || it->second.age < oldest->second.age))
                oldest = it;
        }
        if (oldest == entries_.end())
            return false;
        Erase(oldest);
        ++evicted;
    }
    return true;
}

// These read the table under the same lock as Add, so they can be called from other threads.
std::size_t CReassembler::PendingMessages() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t CReassembler::PendingBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

}  // namespace Common
