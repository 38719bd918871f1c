/*
 * Carries the host's side of the conversation with the runner engine. Init builds a client message
 * unit and wires its begin-confirm and notice handlers. Register reads the engine's address block,
 * connects to its queue and hands over a fresh session key in exchange for a source id. Each
 * operation then builds a protobuf request and passes it through SendRequest, which checks it
 * against the protocol table, enciphers it with the session key and either posts it or waits for
 * the answer. Handlers run on the unit's receiving threads, so the session key and the callbacks
 * are read under mutex_ and copied before use; the order of calls is Init, Register, then
 * operations.
 */
#include "engine/VornClientBLL.h"

#include "diag/LogWriter.h"
#include "engine/MessageTypes.h"
#include "ipc/MessageUnitClient.h"
#include "ipc/MsgPack.h"
#include "ipc/RandomString.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/Process.h"

namespace VornClient {

using Common::CMsgPack;
using namespace VornProto;

namespace {

// Builds a default message and lets the lambda fill it, so that each request can be a const local
// made in one expression.
template <typename Message, typename Fill>
Message Make(Fill fill)
{
    Message message;
    fill(message);
    return message;
}

}  // namespace

CVornClientBLL::CVornClientBLL(std::uint32_t hostId) : hostId_(hostId) {}

CVornClientBLL::~CVornClientBLL()
{
    // Cleared first so that nothing the teardown below reports reaches the caller's callback.
    SetErrorCallback(nullptr);
    if (registered_)
        Unregister();
    // The receiving threads call back into this object: they stop with the unit.
    unit_.reset();
}

bool CVornClientBLL::Init()
{
    // A registration left behind with its queue would keep the engine serving a host that
    // can no longer hear it.
    if (registered_)
        Unregister();
    unit_.reset();
    // On failure unit_ stays empty, so a later Register returns false at once.
    auto created = Common::CMessageUnit::Create<Common::CMessageUnitClient>();
    if (!created) {
        Common::WriteError(Common::GetLogWriter(), "%s", created.Error().c_str());
        return false;
    }
    unit_ = std::move(*created);
    // Transport errors go through OnError, which reads whichever error callback is set at that
    // moment.
    unit_->SetErrorCallback([this](int code) { OnError(code); });
    // Handlers answer through the unit that called them: a later Init may replace unit_
    // while an old unit's receiving thread still runs.
    Common::CMessageUnitClient* unit = unit_.get();
    unit_->SetHandler(MT_BEGIN_CONFIRM,
                      [this, unit](std::shared_ptr<CMsgPack> request) { OnBeginConfirm(*unit, *request); });
    // Both notice types share one handler, which picks the message to parse by the packet's header
    // type.
    for (const std::uint8_t notice : {MT_NOTICE_MACRO_STATUS, MT_UPDATE_TASKBAR_MACRO_TIPS})
        unit_->SetHandler(notice, [this, unit](std::shared_ptr<CMsgPack> request) { OnNotice(*unit, *request); });
    return true;
}

bool CVornClientBLL::Register()
{
    // Cleared up front so that every early return below leaves the object unregistered.
    registered_ = false;
    if (!unit_)
        return false;
    // Source id 0 while unregistered; it is replaced by the one the engine assigns once
    // registration succeeds.
    unit_->SetSourceId(0);

    std::uint8_t block[Common::kServerAddressSize] = {};
    Common::CServerAddress address;
    // Fails when no engine has published an address block for hostId_, or the block does not
    // parse.
    if (!Common::ReadServerAddress(hostId_, block) || !address.Parse(block))
        return false;
    if (!unit_->ConnectServer(address.queueName))
        return false;
    // An engine that dies before it answers is noticed at once rather than after the whole
    // time limit: its process, as its block names it, is watched from here on.
    if (address.processId != 0)
        unit_->WatchServerProcess(static_cast<int>(address.processId));

    const std::string key = Common::RandomString(Common::kSessionKeyLength);
    // Anything shorter than the full length counts as a failed key, including an empty string.
    if (key.size() != Common::kSessionKeyLength)
        return false;
    {
        std::lock_guard lock(mutex_);
        // Stored before the request goes out, so that a request the engine sends right after
        // registering is deciphered with the key it has just received.
        sessionKey_ = key;
    }
    const auto request = Make<_Register_R>([&](_Register_R& m) {
        m.set_msg_name(unit_->GetQueueName());
        m.set_private_key(key);
        m.set_process_id(static_cast<std::uint32_t>(plat::Process::CurrentId()));
    });
    CMsgPack packet(MT_REGISTER);
    // Only this request is enciphered with the key from the engine's block; every later payload
    // uses the session key.
    if (!packet.SerializeRsa(request, address.key))
        return false;
    CMsgPack answer;
    // A transport code other than IPC_OK and a non-zero result byte both fail the registration.
    if (unit_->RequestServer(packet, answer, kRequestTimeoutMs) != Common::IPC_OK ||
        answer.header.result != 0)
        return false;
    _Register_A registered;
    if (!answer.ParseFrom(registered, key))
        return false;
    // When the answer names another process than the block did, the answer's process is watched as
    // well.
    if (registered.process_id() != address.processId)
        unit_->WatchServerProcess(static_cast<int>(registered.process_id()));
    unit_->SetSourceId(registered.source_id());
    registered_ = true;
    return true;
}

void CVornClientBLL::Unregister()
{
    if (unit_) {
        CMsgPack goodbye(MT_UNREGISTER);
        // Posted without waiting: the disconnect follows whatever the send returns.
        [[maybe_unused]] const int code = unit_->SendServer(goodbye);
        unit_->SetSourceId(0);
        unit_->DisconnectServer();
    }
    registered_ = false;
}

int CVornClientBLL::SendRequest(std::uint8_t type, const google::protobuf::Message* request,
                                google::protobuf::Message* answer)
{
    // The table must know the type, and the request's protobuf name must equal the table's; with
    // no request, the table must list none. For example NotifyHostExit passes nullptr, which fits
    // only because MT_HOST_EXIT lists an empty request name.
    const MessageType* entry = FindMessageType(type);
    // A message that does not belong to the type would reach the engine as garbage.
    const bool fits = entry && (request ? request->GetDescriptor()->name() == entry->request
                                        : entry->request.empty());
    if (!unit_ || !fits)
        return Common::IPC_ERR_SEND;
    const std::string key = SessionKey();
    CMsgPack packet(type);
    if (request && !packet.SerializeTo(*request, key))
        return Common::IPC_ERR_SEND;
    // Host-posted types wait for no answer, so only the send's code comes back and `answer` is
    // left untouched.
    if (entry->delivery == Delivery::HostPosted)
        return unit_->SendServer(packet);

    CMsgPack reply;
    if (const int code = unit_->RequestServer(packet, reply, kRequestTimeoutMs); code != Common::IPC_OK)
        return code;
    const int result = reply.header.result;
    // An empty payload leaves `answer` as given. When deciphering fails, a result byte of 3 still
    // comes back as 3, while a result byte of 0 becomes 17 so that the failure is not taken for
    // success.
    if (answer && !reply.GetPayload().empty() && !reply.ParseFrom(*answer, key))
        return result != 0 ? result : Common::IPC_ERR_BAD_ANSWER;
    return result;
}

int CVornClientBLL::AddMacro(const std::string& filePath, _MacroDataType dataType, _AddMacro_A& answer)
{
    const auto request = Make<_AddMacro_R>([&](_AddMacro_R& m) {
        m.mutable_macro_run_data()->set_file_name(filePath);
        m.mutable_macro_run_data()->set_macro_data_type(dataType);
    });
    return SendRequest(MT_ADD_MACRO, &request, &answer);
}

int CVornClientBLL::RunMacro(const std::string& macroId)
{
    const auto request = Make<_RunMacro_R>([&](_RunMacro_R& m) { m.set_macro_id(macroId); });
    return SendRequest(MT_RUN_MACRO, &request);
}

int CVornClientBLL::StopMacro(const std::string& macroId)
{
    // The engine reads thread 0 as "every run of the macro"; the field is sent, not left out.
    const auto request = Make<_StopMacro_R>([&](_StopMacro_R& m) {
        m.set_macro_id(macroId);
        m.set_thread_id(0);
    });
    return SendRequest(MT_STOP_MACRO, &request);
}

int CVornClientBLL::StopAllMacro(bool includeVornuiThreads)
{
    const auto request =
        Make<_StopAllMacro_R>([&](_StopAllMacro_R& m) { m.set_include_vornui_threads(includeVornuiThreads); });
    return SendRequest(MT_STOP_ALL_MACRO, &request);
}

int CVornClientBLL::FlipMacroState(const std::string& macroId)
{
    const auto request = Make<_FlipMacroState_R>([&](_FlipMacroState_R& m) { m.set_macro_id(macroId); });
    return SendRequest(MT_FLIP_MACRO_STATE, &request);
}

int CVornClientBLL::ShowSetupWindow(const _ShowSetupWindow_R& request)
{
    return SendRequest(MT_SHOW_SETUP_WINDOW, &request);
}

int CVornClientBLL::SetBeep(bool on)
{
    const auto request = Make<_SetBeep_R>([&](_SetBeep_R& m) { m.set_is_eable(on); });
    return SendRequest(MT_SET_BEEP, &request);
}

int CVornClientBLL::EnableHotkey(int hotkeyMode, std::uint32_t stopAllHotkey)
{
    const auto request = Make<_EnableHotkey_R>([&](_EnableHotkey_R& m) {
        m.set_hotkey_type(hotkeyMode);
        m.set_stop_all_hotkey(stopAllHotkey);
    });
    return SendRequest(MT_ENABLE_HOTKEY, &request);
}

int CVornClientBLL::SaveOrRestroeVornUIAttr(const std::string& macroId, bool isSave)
{
    const auto request = Make<_SaveOrRestroeVornUIAttr_R>([&](_SaveOrRestroeVornUIAttr_R& m) {
        m.set_macro_id(macroId);
        m.set_is_save(isSave);
    });
    return SendRequest(MT_SAVE_OR_RESTORE_VORNUI_ATTR, &request);
}

int CVornClientBLL::SetMacro(const _MacroInfo& info)
{
    const auto request = Make<_SetMacro_R>([&](_SetMacro_R& m) { *m.mutable_macro_info() = info; });
    return SendRequest(MT_SET_MACRO, &request);
}

int CVornClientBLL::NotifyHostExit()
{
    return SendRequest(MT_HOST_EXIT, nullptr);
}

void CVornClientBLL::SetErrorCallback(std::function<void(int)> callback)
{
    std::lock_guard lock(mutex_);
    errorCallback_ = std::move(callback);
}

void CVornClientBLL::OnBeginConfirm(Common::CMessageUnitClient& unit, const CMsgPack& request)
{
    const std::string key = SessionKey();
    // Whatever the request holds, the engine waits for its answer.
    _BeginConfirm_R confirm;
    // ParseFrom is called on a copy because the incoming packet is const.
    CMsgPack copy = request;
    [[maybe_unused]] const bool parsed = copy.ParseFrom(confirm, key);
    CMsgPack answer;
    // The copied header lets the engine match this answer to the request it is waiting on.
    answer.CopyHeader(request);
    const auto result = Make<_BeginConfirm_A>([&](_BeginConfirm_A& m) { m.set_confirm_result(autoConfirm_); });
    // When serializing fails, no answer is sent.
    if (answer.SerializeTo(result, key))
        [[maybe_unused]] const int code = unit.AnswerServer(answer);
}

void CVornClientBLL::SetNoticeCallback(std::function<void(const EngineNotice&)> callback)
{
    std::lock_guard lock(mutex_);
    noticeCallback_ = std::move(callback);
}

void CVornClientBLL::OnNotice(Common::CMessageUnitClient& unit, const CMsgPack& request)
{
    // The callback is copied under the lock and called outside it, so it may itself call
    // SetNoticeCallback without deadlock.
    std::function<void(const EngineNotice&)> callback;
    {
        std::lock_guard lock(mutex_);
        callback = noticeCallback_;
    }
    const std::string key = SessionKey();
    CMsgPack copy = request;
    EngineNotice notice;
    notice.type = request.header.type;
    bool parsed = false;
    // Only types 16 and 17 are routed here, so every other type is read as a taskbar tip.
    if (notice.type == MT_NOTICE_MACRO_STATUS) {
        _NoticeMacroStatus_R status;
        parsed = copy.ParseFrom(status, key);
        notice.macroId = status.macro_id();
        notice.status = status.macro_status();
        notice.threadId = status.thread_id();
    } else {
        _UpdateTaskbarMacroTips_R tips;
        parsed = copy.ParseFrom(tips, key);
        notice.tip = tips.sztips();
    }
    // A notice that fails to parse skips the callback but is still answered below, so the engine
    // is not left waiting.
    if (parsed && callback)
        callback(notice);
    AnswerEmpty(unit, request);
}

void CVornClientBLL::AnswerEmpty(Common::CMessageUnitClient& unit, const CMsgPack& request)
{
    CMsgPack answer;
    answer.CopyHeader(request);
    answer.SetPayload(nullptr);
    [[maybe_unused]] const int code = unit.AnswerServer(answer);
}

void CVornClientBLL::OnError(int code)
{
    std::function<void(int)> callback;
    {
        std::lock_guard lock(mutex_);
        callback = errorCallback_;
    }
    if (callback)
        callback(code);
}

// Returns a copy, so each caller keeps one key for the whole exchange even while Register replaces
// it.
std::string CVornClientBLL::SessionKey() const
{
    std::lock_guard lock(mutex_);
    return sessionKey_;
}

}  // namespace VornClient
