#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "plat/sys/Result.h"

namespace Common {

class CSharedQueue;

// A peer's queue, opened for writing. Closing it leaves the peer's queue in place.
class CMessageQueueSend {
public:
    // Opens the existing queue `name`; it is never created here. A queue that belongs to
    // another user or is open to others is refused.
    static plat::Result<std::shared_ptr<CMessageQueueSend>> Open(const std::string& name);

    CMessageQueueSend(std::string name, std::unique_ptr<CSharedQueue> queue);
    ~CMessageQueueSend();

    // Queues one message, waiting at most 3 seconds for room and for the queue's lock. A
    // process that dies holding the lock gives it up; one that keeps it (stopped, say) does
    // not, and once the lock has stayed taken for a whole wait, later puts fail at once
    // until it is seen free.
    [[nodiscard]] bool Put(const std::uint8_t* data, std::size_t size);
    const std::string& GetName() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<CSharedQueue> queue_;
    std::atomic<bool> wedged_ {false};
};

}  // namespace Common
