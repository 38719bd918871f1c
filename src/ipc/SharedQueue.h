#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "plat/sys/Result.h"

namespace Common {

struct SharedQueueHeader;

// A queue of messages in POSIX shared memory (SharedQueueLayout.h): one receiving process,
// any number of senders, first in first out. A process killed at any instant, also while
// it holds the queue's lock or is halfway through a message, neither stops the others nor
// leaves them a damaged or half-written message.
//
// Queues are their owner's alone: an object that belongs to another user, can be read or
// written by others, is not a regular file or does not hold a queue is refused.
class CSharedQueue {
public:
    using Clock = std::chrono::steady_clock;

    // Makes the queue `name`, readable and writable by its owner only, or opens the one
    // that is there (messages and all).
    static plat::Result<std::unique_ptr<CSharedQueue>> Create(const std::string& name, std::size_t capacity,
                                                             std::size_t slotSize);
    // Opens an existing queue; it is never created here.
    static plat::Result<std::unique_ptr<CSharedQueue>> Open(const std::string& name);
    // Removes the queue `name` when it is the user's own; processes that have it open keep
    // it. Whether there was one to remove.
    static bool Remove(const std::string& name);

    CSharedQueue(const CSharedQueue&) = delete;
    CSharedQueue& operator=(const CSharedQueue&) = delete;
    ~CSharedQueue();

    enum class PutResult { Sent, Full, LockTaken, Failed };
    // Queues one message of at most SlotSize() bytes, waiting until `deadline` for the
    // queue's lock (`lockDeadline`, when earlier) and for room.
    PutResult Put(const std::uint8_t* data, std::size_t size, Clock::time_point deadline,
                  Clock::time_point lockDeadline);
    // Waits for the next message and copies it into `buffer` (SlotSize() bytes); its size.
    // Nothing once `interrupted` says so: it is asked before every wait and after every
    // wake-up, and Interrupt() wakes the wait.
    std::optional<std::size_t> Receive(std::uint8_t* buffer, const std::function<bool()>& interrupted);
    void Interrupt();

    std::size_t SlotSize() const { return slotSize_; }
    std::size_t Capacity() const { return capacity_; }
    // The number of messages waiting; nothing when the queue's state is damaged.
    std::optional<std::size_t> Waiting() const;
    // How often this process took the lock over from a process that died holding it.
    std::uint64_t Recoveries() const { return recoveries_; }

    struct Mapping;
    CSharedQueue(std::string name, std::unique_ptr<Mapping> mapping, std::size_t capacity, std::size_t slotSize);

private:
    enum class Locked { Yes, TimedOut, Broken };
    Locked Lock(Clock::time_point deadline);
    void Unlock();
    // Puts the state right after its last holder died with the lock.
    void TakeOver();
    std::uint8_t* Slot(std::size_t index) const;

    const std::string name_;
    std::unique_ptr<Mapping> mapping_;
    SharedQueueHeader* header_;
    // The geometry is read once, when the queue is opened: the shared copy is not trusted.
    const std::uint32_t capacity_;
    const std::uint32_t slotSize_;
    std::atomic<std::uint64_t> recoveries_ {0};
};

}  // namespace Common
