/*
 * Runs the engine's message server. Start makes an RSA key pair, publishes the address block,
 * opens the receiving queue and binds a handler to every request type. Hosts register with an
 * enciphered request and get a session keyed by their queue's destination id. Each later packet is
 * routed by its source id to that session, its payload is deciphered with that host's key, and it
 * is answered only when the sender waits. hostsMutex_ guards the session map. servingMutex_ lets
 * handlers run side by side, but makes Shutdown wait for them and turns away any that arrive after
 * it.
 */
#include "EngineServer.h"

#include "EngineCodes.h"
#include "EngineLog.h"
#include "HostSession.h"
#include "HotkeyOwners.h"
#include "MacroTable.h"
#include "SetupWindows.h"
#include "Transcript.h"
#include "UserVarStore.h"
#include "engine/MessageTypes.h"
#include "ipc/MessageUnit.h"
#include "ipc/RandomString.h"
#include "ipc/SharedQueue.h"
#include "plat/sys/Process.h"

namespace Morvane {

using Common::CMsgPack;
using Direction = CTranscript::Direction;

CEngineServer::CEngineServer(const EngineOptions& options, CEngineLog& log, CTranscript& transcript, IDesktop* desktop,
                             ISetupWindows* windows)
    : options_(options), log_(log), transcript_(transcript), desktop_(desktop), windows_(windows)
{
}

CEngineServer::~CEngineServer()
{
    Shutdown();
}

plat::Status CEngineServer::Start()
{
    // A fresh key pair on each start. The public half goes into the address block, and OnRegister
    // deciphers registrations with this pair.
    auto key = CRsaKeyPair::Generate(1024);
    if (!key)
        return plat::Status::Failure(key.Error());
    key_ = std::make_unique<CRsaKeyPair>(std::move(*key));
    // The block names the queue before the queue exists: killed at any instant from here
    // on, the engine leaves nothing that its block does not name, and the next engine or
    // host removes what the block names.
    const std::string queueName = Common::RandomString(Common::kQueueNameLength);
    auto block = CAddressBlock::Publish(options_.hostId, queueName, key_->PublicKey());
    if (!block)
        return plat::Status::Failure(block.Error());
    block_ = std::make_unique<CAddressBlock>(std::move(*block));
    auto unit = Common::CMessageUnit::Create(queueName);
    if (!unit)
        return plat::Status::Failure("cannot make the receiving queue: " + unit.Error());
    unit_ = std::move(*unit);

    // Created before any handler is bound, since OnRegister dereferences both for every new
    // session.
    store_ = std::make_unique<CUserVarStore>(CUserVarStore::DefaultPath());
    hotkeys_ = std::make_unique<CHotkeyOwners>(desktop_);

    unit_->SetHandler(VornProto::MT_REGISTER, [this](std::shared_ptr<CMsgPack> packet) { OnRegister(*packet); });
    unit_->SetHandler(VornProto::MT_UNREGISTER, [this](std::shared_ptr<CMsgPack> packet) { OnUnregister(*packet); });
    // Serve binds a typed handler: the payload is parsed into that handler's request type before
    // the handler runs.
    Serve(VornProto::MT_RUN_MACRO, &CEngineServer::OnRunMacro);
    Serve(VornProto::MT_ADD_MACRO, &CEngineServer::OnAddMacro);
    Serve(VornProto::MT_STOP_MACRO, &CEngineServer::OnStopMacro);
    Serve(VornProto::MT_ENABLE_HOTKEY, &CEngineServer::OnEnableHotkey);
    Serve(VornProto::MT_STOP_ALL_MACRO, &CEngineServer::OnStopAllMacro);
    Serve(VornProto::MT_SHOW_SETUP_WINDOW, &CEngineServer::OnShowSetupWindow);
    Serve(VornProto::MT_SAVE_OR_RESTORE_VORNUI_ATTR, &CEngineServer::OnSaveOrRestore);
    Serve(VornProto::MT_SET_MACRO, &CEngineServer::OnSetMacro);
    Serve(VornProto::MT_FLIP_MACRO_STATE, &CEngineServer::OnFlipMacroState);
    Serve(VornProto::MT_SET_BEEP, &CEngineServer::OnSetBeep);
    // Served without parsing a payload. The host's macros stop and its settings windows close, but
    // its session stays registered.
    unit_->SetHandler(VornProto::MT_HOST_EXIT, [this](std::shared_ptr<CMsgPack> packet) {
        ServePacket(*packet, nullptr, [this](CHostSession& host, AnswerSlot&) {
            const std::uint32_t source = host.GetAddress().destination;
            log_.Write("source " + std::to_string(source) + " leaves; its macros stop");
            host.Macros().StopAll();
            if (windows_)
                windows_->CloseHost(source);
            return kResultOk;
        });
    });
    // Every other request still gets an answer, so that no sender waits in vain.
    for (int type = 1; type < 256; ++type) {
        const auto known = static_cast<std::uint8_t>(type);
        if (known == VornProto::MT_REGISTER || known == VornProto::MT_UNREGISTER || known == VornProto::MT_HOST_EXIT ||
            (VornProto::FindMessageType(known) && !VornProto::FindMessageType(known)->request.empty()))
            continue;
        unit_->SetHandler(known, [this](std::shared_ptr<CMsgPack> packet) {
            ServePacket(*packet, nullptr, [](CHostSession&, AnswerSlot&) { return kResultUnsupported; });
        });
    }

    log_.Write("engine " + std::string(kEngineVersion) + " serves host id " + std::to_string(options_.hostId) +
               " on queue " + unit_->GetQueueName());
    return {};
}

void CEngineServer::WaitUntilNoHostIsLeft()
{
    // Returns at once when no host is registered; otherwise it wakes on OnUnregister's notify_all
    // and checks again.
    std::unique_lock lock(hostsMutex_);
    hostsChanged_.wait(lock, [this] { return hosts_.empty(); });
    // From here on, OnRegister refuses every newcomer, so hosts_ stays empty.
    lastHostGone_ = true;
}

void CEngineServer::Shutdown()
{
    {
        // The exclusive lock waits for any handler inside ServePacket, OnRegister or OnUnregister
        // to leave. Handlers that come later see closing_ and return at once. A second call
        // returns here.
        std::unique_lock lock(servingMutex_);
        if (closing_)
            return;
        closing_ = true;
    }
    // Hosts that look for the engine from now on find none, and start a new one. The queue
    // serves the hosts that have it to the end, but loses its name now: were the engine
    // killed from here on, nobody would know to remove it.
    block_.reset();
    if (unit_)
        unit_->RemoveQueueName();
    // Sessions are moved out under the lock and destroyed outside it.
    std::unordered_map<std::uint32_t, Session> hosts;
    {
        std::lock_guard lock(hostsMutex_);
        lastHostGone_ = true;
        hosts.swap(hosts_);
    }
    // Runs may still be asking their hosts, so the queue outlives them.
    hosts.clear();
    // Reset only after the sessions, which hold a reference to it; the hotkey owners go last.
    unit_.reset();
    hotkeys_.reset();
}

template <typename Request>
void CEngineServer::Serve(std::uint8_t type,
                          std::uint8_t (CEngineServer::*handle)(CHostSession&, const Request&, AnswerSlot&))
{
    // The request object lives for this one packet only. The inner lambda captures it by reference
    // and runs inside ServePacket.
    unit_->SetHandler(type, [this, handle](std::shared_ptr<CMsgPack> packet) {
        Request request;
        ServePacket(*packet, &request,
                    [&](CHostSession& host, AnswerSlot& answer) { return (this->*handle)(host, request, answer); });
    });
}

CEngineServer::Session CEngineServer::FindSession(std::uint32_t source)
{
    std::lock_guard lock(hostsMutex_);
    auto found = hosts_.find(source);
    // Returns a copy of the shared pointer, which keeps the session alive for the handler even if
    // OnUnregister drops it in the meantime.
    return found != hosts_.end() ? found->second : nullptr;
}

void CEngineServer::ServePacket(CMsgPack& packet, google::protobuf::Message* request, const Handle& handle)
{
    std::shared_lock serving(servingMutex_);
    if (closing_)
        return;
    // Hosts are found by source id, which OnRegister made equal to the destination id of the
    // host's queue.
    const Session host = FindSession(packet.header.source_id);
    if (!host) {
        // Without a registration there is no queue to answer into.
        transcript_.Record(Direction::In, packet.header, nullptr, "unknown source id; dropped");
        log_.Write("a request of type " + std::to_string(packet.header.type) + " from unknown source " +
                   std::to_string(packet.header.source_id) + " is dropped");
        return;
    }
    const CHostSession::Address& address = host->GetAddress();
    // With no request type, or with an empty payload, the request keeps its default values and
    // counts as parsed. Otherwise the payload is deciphered with the key the host sent when it
    // registered.
    const bool parsed = !request || packet.GetPayload().empty() || packet.ParseFrom(*request, address.key);
    transcript_.Record(Direction::In, packet.header, parsed ? request : nullptr,
                       parsed ? "" : "the payload does not decipher or parse");
    AnswerSlot answer;
    const std::uint8_t result = parsed ? handle(*host, answer) : kResultBadRequest;
    // Only a sender that set PACK_FLAG_WAIT gets an answer; the handler runs either way.
    if (packet.header.flags & Common::PACK_FLAG_WAIT)
        Answer(address.destination, address.key, packet, result, answer.get());
}

void CEngineServer::Answer(std::uint32_t destination, const std::string& key, const CMsgPack& request,
                           std::uint8_t result, const google::protobuf::Message* message)
{
    CMsgPack answer;
    answer.CopyHeader(request);
    answer.header.result = result;
    // When the message cannot be serialized, the answer goes out as kResultFailed with no body,
    // and the transcript records no message.
    if (message && !answer.SerializeTo(*message, key)) {
        answer.header.result = kResultFailed;
        message = nullptr;
    }
    const int code = unit_->Answer(destination, answer);
    transcript_.Record(Direction::Out, answer.header, message,
                       code == Common::IPC_OK ? "" : "not delivered (error " + std::to_string(code) + ")");
}

void CEngineServer::Refuse(std::uint32_t destination, const std::string& key, const CMsgPack& request,
                           const std::string& why)
{
    log_.Write("registration refused: " + why);
    // Answered before the destination is removed, because the answer is sent through it.
    Answer(destination, key, request, kResultRefused, nullptr);
    unit_->RemoveDestination(destination);
}

void CEngineServer::OnRegister(CMsgPack& packet)
{
    std::shared_lock serving(servingMutex_);
    if (closing_)
        return;
    const std::vector<std::uint8_t>& payload = packet.GetPayload();
    // Registrations are the only payloads deciphered with the engine's key pair. The private key
    // they carry is used for every later packet of that host.
    const plat::Result<std::vector<std::uint8_t>> plain = key_->Decrypt(payload.data(), payload.size());
    VornProto::_Register_R request;
    // A registration that fails here gets no answer at all, because no queue to the host has been
    // opened yet.
    if (!plain || !request.ParseFromArray(plain->data(), static_cast<int>(plain->size())) ||
        request.private_key().size() < 8 || request.msg_name().empty()) {
        const std::string why = plain ? "the registration does not parse" : plain.Error();
        transcript_.Record(Direction::In, packet.header, nullptr, why);
        log_.Write("a registration is dropped: " + why);
        return;
    }
    transcript_.Record(Direction::In, packet.header, &request);

    const std::uint32_t destination = unit_->Connect(request.msg_name());
    // Connect returns 0 when the host's queue cannot be opened, and the host is then left
    // unanswered.
    if (destination == 0) {
        log_.Write("cannot open the queue " + request.msg_name() + " of a registering host");
        return;
    }
    const std::string& key = request.private_key();
    // gate_ is optional. When it is set and returns true, the registration is refused.
    if (gate_ && gate_()) {
        Refuse(destination, key, packet, "on purpose");
        return;
    }
    // The host's source id is its destination id, so that the type-2 packet the transport
    // makes up when the host's process ends names the same host as a real unregistration.
    const auto processId = static_cast<int>(request.process_id());
    auto session = std::make_shared<CHostSession>(
        CHostSession::Address {destination, key, processId, request.msg_name()}, *unit_, transcript_, log_, *store_,
        desktop_, *hotkeys_, windows_);
    // The session is built outside the lock. emplace also fails when the destination id already
    // has a session, and that case is refused as well.
    bool accepted = false;
    {
        std::lock_guard lock(hostsMutex_);
        if (!lastHostGone_)
            accepted = hosts_.emplace(destination, session).second;
    }
    if (!accepted) {
        session.reset();
        Refuse(destination, key, packet, "the engine is ending, its last host has gone");
        return;
    }
    VornProto::_Register_A registered;
    registered.set_source_id(destination);
    registered.set_process_id(static_cast<std::uint32_t>(plat::Process::CurrentId()));
    Answer(destination, key, packet, kResultOk, &registered);
    // Watching starts only after the answer is sent, and a process id of 0 is never watched.
    if (processId != 0)
        unit_->WatchProcess(destination, processId);
    log_.Write("host process " + std::to_string(processId) + " registered as source " + std::to_string(destination));
}

void CEngineServer::OnUnregister(const CMsgPack& packet)
{
    std::shared_lock serving(servingMutex_);
    if (closing_)
        return;
    const std::uint32_t source = packet.header.source_id;
    transcript_.Record(Direction::In, packet.header, nullptr);
    Session session;
    {
        std::lock_guard lock(hostsMutex_);
        if (auto found = hosts_.find(source); found != hosts_.end()) {
            // Moved out and erased under the lock, so a second unregistration of the same source
            // finds nothing and returns.
            session = std::move(found->second);
            hosts_.erase(found);
        }
    }
    if (!session)
        return;
    // Requests still waiting for the host give up now, so its runs end without delay.
    unit_->RemoveDestination(source);
    // Copied, because the session is released on the next line and the queue check below still
    // needs the address.
    const CHostSession::Address address = session->GetAddress();
    session.reset();
    // A host that was killed could not remove its queue; nobody else would.
    if (address.processId != 0 && !plat::Process::IsRunning(address.processId) &&
        Common::CSharedQueue::Remove(address.queueName)) {
        log_.Write("the queue " + address.queueName + " of ended host process " + std::to_string(address.processId) +
                   " is removed");
    }
    if (windows_)
        windows_->CloseHost(source);
    log_.Write("source " + std::to_string(source) + " left; its macros are stopped");
    // Wakes WaitUntilNoHostIsLeft so it can check whether this was the last host.
    hostsChanged_.notify_all();
}

std::uint8_t CEngineServer::OnRunMacro(CHostSession& host, const VornProto::_RunMacro_R& request, AnswerSlot&)
{
    return host.Macros().Run(request.macro_id());
}

std::uint8_t CEngineServer::OnAddMacro(CHostSession& host, const VornProto::_AddMacro_R& request,
                                       AnswerSlot& answer)
{
    const VornProto::_MacroRunData& data = request.macro_run_data();
    // Only the two file forms are served; any other data type is answered kResultUnsupported.
    if (data.macro_data_type() != VornProto::MDT_FILE_CODE && data.macro_data_type() != VornProto::MDT_FILE_TEXT) {
        log_.Write("macro data type " + std::to_string(data.macro_data_type()) + " is not served");
        return kResultUnsupported;
    }
    auto info = host.Macros().Add(data.file_name(), data.macro_data_type() == VornProto::MDT_FILE_CODE);
    if (!info) {
        log_.Write("macro " + data.file_name() + " refused: " + info.Error());
        return kResultBadMacro;
    }
    auto added = std::make_unique<VornProto::_AddMacro_A>();
    *added->mutable_macro_info() = *info;
    log_.Write("macro " + info->macro_id() + " (" + info->macro_name() + ") added from " + data.file_name() +
               " for source " + std::to_string(host.GetAddress().destination));
    // Filling the slot makes ServePacket send this body with the answer.
    answer = std::move(added);
    return kResultOk;
}

std::uint8_t CEngineServer::OnStopMacro(CHostSession& host, const VornProto::_StopMacro_R& request, AnswerSlot&)
{
    return host.Macros().Stop(request.macro_id(), request.thread_id());
}

std::uint8_t CEngineServer::OnEnableHotkey(CHostSession& host, const VornProto::_EnableHotkey_R& request,
                                           AnswerSlot&)
{
    // Hotkey types outside 0 to 4 are answered kResultBadRequest before they reach the macro
    // table.
    if (request.hotkey_type() < 0 || request.hotkey_type() > 4)
        return kResultBadRequest;
    host.Macros().EnableHotkeys(request.hotkey_type(), Hotkey::FromPacked(request.stop_all_hotkey()));
    return kResultOk;
}

std::uint8_t CEngineServer::OnStopAllMacro(CHostSession& host, const VornProto::_StopAllMacro_R&, AnswerSlot&)
{
    host.Macros().StopAll();
    return kResultOk;
}

std::uint8_t CEngineServer::OnShowSetupWindow(CHostSession& host, const VornProto::_ShowSetupWindow_R& request,
                                              AnswerSlot&)
{
    // The host's destination id ties the setup windows to this host; CloseHost later uses the same
    // id.
    return host.Macros().ShowSetupWindow(host.GetAddress().destination, request);
}

std::uint8_t CEngineServer::OnSaveOrRestore(CHostSession& host,
                                            const VornProto::_SaveOrRestroeVornUIAttr_R& request, AnswerSlot&)
{
    return host.Macros().SaveOrRestoreVars(request.macro_id(), request.is_save());
}

std::uint8_t CEngineServer::OnSetMacro(CHostSession& host, const VornProto::_SetMacro_R& request, AnswerSlot&)
{
    return host.Macros().SetMacro(request.macro_info());
}

std::uint8_t CEngineServer::OnFlipMacroState(CHostSession& host, const VornProto::_FlipMacroState_R& request,
                                             AnswerSlot&)
{
    return host.Macros().Flip(request.macro_id());
}

std::uint8_t CEngineServer::OnSetBeep(CHostSession& host, const VornProto::_SetBeep_R& request, AnswerSlot&)
{
    // Sets the switch on this session's actions only.
    host.Actions().SetBeep(request.is_eable());
    return kResultOk;
}

}  // namespace Morvane
