#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "plat/sys/Result.h"

namespace Common {

// The queue a message unit reads, with its three receiving threads.
//
// The threads block in the queue (no polling) and take messages one at a time: a thread
// holds the queue's turn while it waits and receives, and hands that turn on to the
// callback, which releases it before any work that may take long; what follows runs in
// parallel with the other threads. A turn the callback keeps stays with the thread for the
// next message, so quick messages wake no other thread.
class CMessageQueueRecv {
public:
    using Callback = std::function<void(const std::uint8_t* data, std::size_t size,
                                        std::unique_lock<std::mutex>& turn)>;

    // Opens or creates the queue `name` (12 random characters when empty) with room for
    // 64 messages of 4096 bytes, readable and writable by its owner only. An existing
    // queue of another user, or one that others may use, is refused.
    static plat::Result<std::unique_ptr<CMessageQueueRecv>> Create(const std::string& name = {});

    struct State;
    explicit CMessageQueueRecv(std::shared_ptr<State> state);
    CMessageQueueRecv(const CMessageQueueRecv&) = delete;
    CMessageQueueRecv& operator=(const CMessageQueueRecv&) = delete;
    // Stops the threads and removes the queue.
    ~CMessageQueueRecv();

    // A callable starts the three receiving threads; an empty one stops them. Once this
    // returns with an empty callable, the old callable is not called again.
    void SetCallback(Callback callback);
    // Takes the queue's name away: nobody can open the queue from now on, those who have it
    // open go on using it, and a kill later leaves nothing behind.
    void RemoveName();
    const std::string& GetName() const;
    // The number of messages waiting; -1 when the queue cannot be read.
    long WaitingMessages() const;

private:
    void StopThreads();

    std::shared_ptr<State> state_;
};

}  // namespace Common
