#include "ipc/MessageQueueSend.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <algorithm>
#include <chrono>
#include <thread>

#include "diag/LogWriter.h"
#include "plat/sys/UserIdentity.h"

namespace Common {
namespace {

namespace bip = boost::interprocess;

constexpr long kPutTimeoutSeconds = 3;
// While the queue is full, room is looked for this often at first, then less and less.
constexpr auto kFirstRoomCheck = std::chrono::microseconds(20);
constexpr auto kLastRoomCheck = std::chrono::milliseconds(1);

// The queue's control block as the library lays it out at the start of the shared memory:
// its lock and its message count, which the library itself reaches only with an untimed lock.
using OpenOrCreate = bip::ipcdetail::managed_open_or_create_impl<bip::shared_memory_object, 0, true, false>;
using QueueHeader = bip::ipcdetail::mq_hdr_t<bip::offset_ptr<void>>;

}  // namespace

// The library's queue, and a second mapping of its control block. A peer killed while it
// held the queue's lock leaves that lock held for good (it is not robust), and the
// library's own send would wait for it forever: the lock is therefore first taken here
// with the send's deadline, and the message then goes in without waiting for room inside
// the library. Only a peer that takes the lock in the moment between and dies holding it
// can still hold up a send.
struct CMessageQueueSend::Queue {
    explicit Queue(const char* name)
        : queue(bip::open_only, name), memory(bip::open_only, name, bip::read_write), region(memory, bip::read_write)
    {
        auto* mapped = static_cast<char*>(region.get_address());
        if (region.get_size() >= OpenOrCreate::ManagedOpenOrCreateUserOffset + sizeof(QueueHeader))
            header = reinterpret_cast<QueueHeader*>(mapped + OpenOrCreate::ManagedOpenOrCreateUserOffset);
        // A layout that does not match what the library reports is not touched.
        if (header && (header->m_max_num_msg != queue.get_max_msg() ||
                       header->m_max_msg_size != queue.get_max_msg_size()))
            header = nullptr;
    }

    bip::message_queue queue;
    bip::shared_memory_object memory;
    bip::mapped_region region;
    QueueHeader* header = nullptr;
};

CMessageQueueSend::CMessageQueueSend(std::string name, std::unique_ptr<Queue> queue)
    : name_(std::move(name)), queue_(std::move(queue))
{
    if (!queue_->header)
        WriteError(GetLogWriter(), "queue %s: unknown layout; a peer that dies holding its lock can hold up a send",
                   name_.c_str());
}

CMessageQueueSend::~CMessageQueueSend() = default;

plat::Result<std::shared_ptr<CMessageQueueSend>> CMessageQueueSend::Open(const std::string& name)
{
    if (!plat::IsOwnSharedObject(name))
        return plat::Result<std::shared_ptr<CMessageQueueSend>>::Failure(
            "queue " + name + " does not exist or belongs to another user");
    try {
        auto queue = std::make_unique<Queue>(name.c_str());
        return std::make_shared<CMessageQueueSend>(name, std::move(queue));
    } catch (const bip::interprocess_exception& error) {
        return plat::Result<std::shared_ptr<CMessageQueueSend>>::Failure(
            "queue " + name + ": " + error.what());
    }
}

bool CMessageQueueSend::Put(const std::uint8_t* data, std::size_t size)
{
    using Clock = boost::posix_time::microsec_clock;
    const auto deadline = Clock::universal_time() + boost::posix_time::seconds(kPutTimeoutSeconds);
    try {
        if (!queue_->header)
            return queue_->queue.timed_send(data, size, 0, deadline);
        QueueHeader& header = *queue_->header;
        // A lock that stayed held through a whole deadline is tried once, not waited for,
        // until it is seen free again.
        const auto lockDeadline = wedged_ ? Clock::universal_time() : deadline;
        auto roomCheck = std::chrono::duration_cast<std::chrono::microseconds>(kFirstRoomCheck);
        for (;;) {
            if (!header.m_mutex.timed_lock(lockDeadline)) {
                if (!wedged_.exchange(true))
                    WriteError(GetLogWriter(), "put into queue %s: its lock stays taken (a peer died holding it?)",
                               name_.c_str());
                return false;
            }
            wedged_ = false;
            const bool full = header.m_cur_num_msg == header.m_max_num_msg;
            header.m_mutex.unlock();
            if (!full && queue_->queue.try_send(data, size, 0))
                return true;
            const auto now = Clock::universal_time();
            if (now >= deadline)
                return false;
            const auto left = std::chrono::microseconds((deadline - now).total_microseconds());
            std::this_thread::sleep_for(std::min(roomCheck, left));
            roomCheck = std::min<std::chrono::microseconds>(roomCheck * 2, kLastRoomCheck);
        }
    } catch (const bip::interprocess_exception& error) {
        WriteError(GetLogWriter(), "put into queue %s: %s", name_.c_str(), error.what());
        return false;
    }
}

}  // namespace Common
