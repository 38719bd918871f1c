/*
 * Carries the engine's own requests to one host over the message unit. Begin confirmations are
 * sent on the caller's thread, which waits for the host's answer. Status notices and taskbar tips
 * go on a bounded queue that a sender thread, started in the constructor, sends one at a time in
 * queue order. Stop sets the flag under the mutex, clears the queue, then wakes and joins that
 * thread; after it, Queue drops messages and ConfirmStart returns false. Each request that
 * serializes is recorded in the transcript.
 */
#include "HostLink.h"

#include "EngineLog.h"
#include "Transcript.h"
#include "engine/MessageTypes.h"
#include "engine/VornEngine.pb.h"
#include "ipc/MessageUnit.h"

namespace Morvane {

using Direction = CTranscript::Direction;

// sender_ is declared last, so the thread starts only after the mutex, queue and flag it reads are
// built.
CHostLink::CHostLink(Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log, std::uint32_t destination,
                     std::string sessionKey)
    : unit_(unit),
      transcript_(transcript),
      log_(log),
      destination_(destination),
      key_(std::move(sessionKey)),
      sender_([this] { SenderMain(); })
{
}

CHostLink::~CHostLink()
{
    Stop();
}

void CHostLink::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Clearing here means notices still queued at stop are dropped, not sent.
        queue_.clear();
    }
    wake_.notify_all();
    // The destructor calls Stop again after an explicit Stop; the joinable check keeps that second
    // call from joining twice.
    if (sender_.joinable())
        sender_.join();
}

bool CHostLink::Stopping() const
{
    std::lock_guard lock(mutex_);
    return stopping_;
}

int CHostLink::Request(std::uint8_t type, const google::protobuf::Message& message, Common::CMsgPack& answer)
{
    Common::CMsgPack request(type);
    if (!request.SerializeTo(message, key_))
        return Common::IPC_ERR_SEND;
    // Blocks for up to kRequestTimeoutMs; the returned code covers both send failures and
    // timeouts.
    const int code = unit_.Request(destination_, request, answer, VornProto::kRequestTimeoutMs);
    // The header as it went out: Request stamps the flags, source id and packet id.
    transcript_.Record(Direction::Out, request.header, &message);
    return code;
}

bool CHostLink::ConfirmStart(const std::string& macroId)
{
    if (Stopping()) {
        log_.Write("source " + std::to_string(destination_) + " has left; its run of " + macroId + " does not start");
        return false;
    }
    VornProto::_BeginConfirm_R request;
    request.set_macro_id(macroId);
    Common::CMsgPack answer;
    const int code = Request(VornProto::MT_BEGIN_CONFIRM, request, answer);
    if (code != Common::IPC_OK) {
        log_.Write("source " + std::to_string(destination_) + " did not confirm the start of " + macroId + " (error " +
                   std::to_string(code) + ")");
        return false;
    }
    VornProto::_BeginConfirm_A confirm;
    // A nonzero result in the answer skips deciphering, and the answer is still recorded with the
    // reason.
    const bool parsed = answer.header.result == 0 && answer.ParseFrom(confirm, key_);
    transcript_.Record(Direction::In, answer.header, parsed ? &confirm : nullptr,
                       parsed ? "" : "the answer does not decipher or parse");
    // True only when the answer parsed and the host set confirm_result.
    return parsed && confirm.confirm_result();
}

void CHostLink::NoticeStatus(const std::string& macroId, MacroStatus status, std::uint32_t runId)
{
    auto notice = std::make_shared<VornProto::_NoticeMacroStatus_R>();
    notice->set_macro_id(macroId);
    notice->set_macro_status(static_cast<int>(status));
    notice->set_thread_id(runId);
    Queue(VornProto::MT_NOTICE_MACRO_STATUS, std::move(notice));
}

void CHostLink::Tip(const std::string& text)
{
    auto tip = std::make_shared<VornProto::_UpdateTaskbarMacroTips_R>();
    tip->set_sztips(text);
    Queue(VornProto::MT_UPDATE_TASKBAR_MACRO_TIPS, std::move(tip));
}

void CHostLink::Queue(std::uint8_t type, std::shared_ptr<google::protobuf::Message> message)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return;
        // Bounded so a host that stops answering cannot grow memory: with 256 queued, a 257th
        // notice is logged and dropped, and the run thread never blocks.
        if (queue_.size() == kMaxQueued) {
            log_.Write("source " + std::to_string(destination_) + " is not taking notices; one is dropped");
            return;
        }
        queue_.push_back({type, std::move(message)});
    }
    wake_.notify_one();
}

void CHostLink::SenderMain()
{
    for (;;) {
        Outgoing next;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Stopping is checked before the queue, so a stop wins over any pending item.
            if (stopping_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        Common::CMsgPack answer;
        // Answers to notices are recorded unparsed, and only on success; a failed send is not
        // retried.
        if (Request(next.type, *next.message, answer) == Common::IPC_OK)
            transcript_.Record(Direction::In, answer.header, nullptr);
    }
}

}  // namespace Morvane
