#include "HostLink.h"

#include "EngineLog.h"
#include "Transcript.h"
#include "engine/MessageTypes.h"
#include "engine/VornEngine.pb.h"
#include "ipc/MessageUnit.h"

namespace Morvane {

using Direction = CTranscript::Direction;

CHostLink::CHostLink(Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log)
    : unit_(unit), transcript_(transcript), log_(log), sender_([this] { SenderMain(); })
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
        queue_.clear();
    }
    wake_.notify_all();
    if (sender_.joinable())
        sender_.join();
}

void CHostLink::SetHost(std::uint32_t destination, const std::string& sessionKey)
{
    std::lock_guard lock(mutex_);
    host_ = {destination, sessionKey};
}

void CHostLink::DropHost(std::uint32_t destination)
{
    std::lock_guard lock(mutex_);
    if (host_.destination == destination)
        host_ = {};
}

CHostLink::Host CHostLink::CurrentHost() const
{
    std::lock_guard lock(mutex_);
    return host_;
}

int CHostLink::Request(const Host& host, std::uint8_t type, const google::protobuf::Message& message,
                       Common::CMsgPack& answer)
{
    Common::CMsgPack request(type);
    if (!request.SerializeTo(message, host.key))
        return Common::IPC_ERR_SEND;
    const int code = unit_.Request(host.destination, request, answer, VornProto::kRequestTimeoutMs);
    // The header as it went out: Request stamps the flags, source id and packet id.
    transcript_.Record(Direction::Out, request.header, &message);
    return code;
}

bool CHostLink::ConfirmStart(const std::string& macroId)
{
    const Host host = CurrentHost();
    if (host.destination == 0) {
        log_.Write("no host to confirm the start of " + macroId);
        return false;
    }
    VornProto::_BeginConfirm_R request;
    request.set_macro_id(macroId);
    Common::CMsgPack answer;
    const int code = Request(host, VornProto::MT_BEGIN_CONFIRM, request, answer);
    if (code != Common::IPC_OK) {
        log_.Write("the host did not confirm the start of " + macroId + " (error " + std::to_string(code) + ")");
        return false;
    }
    VornProto::_BeginConfirm_A confirm;
    const bool parsed = answer.header.result == 0 && answer.ParseFrom(confirm, host.key);
    transcript_.Record(Direction::In, answer.header, parsed ? &confirm : nullptr,
                       parsed ? "" : "the answer does not decipher or parse");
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
        if (stopping_ || host_.destination == 0)
            return;
        if (queue_.size() == kMaxQueued) {
            log_.Write("the host is not taking notices; one is dropped");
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
            if (stopping_)
                return;
            next = std::move(queue_.front());
            queue_.pop_front();
        }
        const Host host = CurrentHost();
        if (host.destination == 0)
            continue;
        Common::CMsgPack answer;
        if (Request(host, next.type, *next.message, answer) == Common::IPC_OK)
            transcript_.Record(Direction::In, answer.header, nullptr);
    }
}

}  // namespace Morvane
