#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace Common {

// How a message queue lies in its POSIX shared-memory object (/dev/shm/<name>): this header,
// then `capacity` slots of `kSlotHeaderSize + slotSize` bytes. Every process that uses the
// queue, whoever wrote it, reads it this way.
//
// The lock is a robust, process-shared mutex: when a process dies holding it, the next one
// to lock it is told so and takes over. That is safe because the queue's state changes in
// one 64-bit store, made only once a message is wholly in its slot: whatever a dead process
// was doing, the queue is either before or after one whole change. Nothing else waits under
// the lock; waiting is done on the two futex words, which a process can die in at any time.
struct SharedQueueHeader {
    // Written last by the creator: a queue is usable once it reads kSharedQueueMagic.
    std::atomic<std::uint32_t> magic;
    std::uint32_t version;
    std::uint32_t capacity;
    std::uint32_t slotSize;
    pthread_mutex_t lock;
    // Changed under the lock only: the oldest message's slot in the low 32 bits, the number
    // of messages in the high 32 bits.
    std::atomic<std::uint64_t> state;
    // Futex words: `posted` goes up with every message (and every wake-up call of the
    // receiver's own), `freed` with every message taken.
    std::atomic<std::uint32_t> posted;
    std::atomic<std::uint32_t> freed;
    // The receiver's threads that sleep on `posted`; a sender wakes them only when there are.
    std::atomic<std::uint32_t> receiversWaiting;
    std::uint32_t reserved;
};

// A slot: the message's size, then its bytes.
struct SharedQueueSlot {
    std::uint32_t size;
    std::uint32_t reserved;
};

constexpr std::uint32_t kSharedQueueMagic = 0x51564C54;  // "TLVQ"
constexpr std::uint32_t kSharedQueueVersion = 1;
constexpr std::size_t kSlotHeaderSize = sizeof(SharedQueueSlot);

static_assert(std::atomic<std::uint32_t>::is_always_lock_free && std::atomic<std::uint64_t>::is_always_lock_free,
              "queue words are shared between processes");
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t), "futex words are plain 32-bit words");
static_assert(sizeof(SharedQueueHeader) % 8 == 0 && kSlotHeaderSize == 8);

constexpr std::uint64_t PackQueueState(std::uint32_t head, std::uint32_t count)
{
    return static_cast<std::uint64_t>(count) << 32 | head;
}
constexpr std::uint32_t QueueHead(std::uint64_t state)
{
    return static_cast<std::uint32_t>(state);
}
constexpr std::uint32_t QueueCount(std::uint64_t state)
{
    return static_cast<std::uint32_t>(state >> 32);
}

// Where slot `index` starts in a queue with slots of `slotSize` bytes.
constexpr std::size_t SlotOffset(std::size_t slotSize, std::size_t index)
{
    const std::size_t stride = (kSlotHeaderSize + slotSize + 7) / 8 * 8;
    return sizeof(SharedQueueHeader) + index * stride;
}

constexpr std::size_t SharedQueueSize(std::size_t capacity, std::size_t slotSize)
{
    return SlotOffset(slotSize, capacity);
}

}  // namespace Common
