#include "ipc/MessageQueueSend.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/interprocess/ipc/message_queue.hpp>

#include "diag/LogWriter.h"
#include "plat/sys/UserIdentity.h"

namespace Common {
namespace {

constexpr long kPutTimeoutSeconds = 3;

}  // namespace

struct CMessageQueueSend::Queue {
    explicit Queue(const char* name) : queue(boost::interprocess::open_only, name) {}
    boost::interprocess::message_queue queue;
};

CMessageQueueSend::CMessageQueueSend(std::string name, std::unique_ptr<Queue> queue)
    : name_(std::move(name)), queue_(std::move(queue))
{
}

CMessageQueueSend::~CMessageQueueSend() = default;

plat::Result<std::shared_ptr<CMessageQueueSend>> CMessageQueueSend::Open(const std::string& name)
{
    namespace bip = boost::interprocess;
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
    namespace bip = boost::interprocess;
    try {
        const auto deadline = boost::posix_time::microsec_clock::universal_time() +
                              boost::posix_time::seconds(kPutTimeoutSeconds);
        return queue_->queue.timed_send(data, size, 0, deadline);
    } catch (const bip::interprocess_exception& error) {
        WriteError(GetLogWriter(), "put into queue %s: %s", name_.c_str(), error.what());
        return false;
    }
}

}  // namespace Common
