#include "EngineServer.h"

#include <filesystem>
#include <thread>

#include "EngineActions.h"
#include "EngineCodes.h"
#include "EngineLog.h"
#include "HostLink.h"
#include "MacroTable.h"
#include "SetupWindows.h"
#include "Transcript.h"
#include "UserVarStore.h"
#include "engine/MessageTypes.h"
#include "ipc/MessageUnit.h"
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
    auto key = CRsaKeyPair::Generate(1024);
    if (!key)
        return plat::Status::Failure(key.Error());
    key_ = std::make_unique<CRsaKeyPair>(std::move(*key));
    auto unit = Common::CMessageUnit::Create();
    if (!unit)
        return plat::Status::Failure("cannot make the receiving queue: " + unit.Error());
    unit_ = std::move(*unit);

    store_ = std::make_unique<CUserVarStore>(CUserVarStore::DefaultPath());
    host_ = std::make_unique<CHostLink>(*unit_, transcript_, log_);
    actions_ = std::make_unique<CEngineActions>(log_, *host_, desktop_);
    table_ = std::make_unique<CMacroTable>(*actions_, *host_, *store_, log_, desktop_, windows_);

    unit_->SetHandler(VornProto::MT_REGISTER, [this](std::shared_ptr<CMsgPack> packet) { OnRegister(*packet); });
    unit_->SetHandler(VornProto::MT_UNREGISTER, [this](std::shared_ptr<CMsgPack> packet) { OnUnregister(*packet); });
    Serve(VornProto::MT_RUN_MACRO, &CEngineServer::OnRunMacro);
    Serve(VornProto::MT_ADD_MACRO, &CEngineServer::OnAddMacro);
    Serve(VornProto::MT_STOP_MACRO, &CEngineServer::OnStopMacro);
    Serve(VornProto::MT_ENABLE_HOTKEY, &CEngineServer::OnEnableHotkey);
    Serve(VornProto::MT_STOP_ALL_MACRO, &CEngineServer::OnStopAllMacro);
    // The page belongs to the host that sent the request.
    unit_->SetHandler(VornProto::MT_SHOW_SETUP_WINDOW, [this](std::shared_ptr<CMsgPack> packet) {
        VornProto::_ShowSetupWindow_R request;
        const std::uint32_t source = packet->header.source_id;
        ServePacket(*packet, &request, [&](AnswerSlot&) { return table_->ShowSetupWindow(source, request); });
    });
    Serve(VornProto::MT_SAVE_OR_RESTORE_VORNUI_ATTR, &CEngineServer::OnSaveOrRestore);
    Serve(VornProto::MT_SET_MACRO, &CEngineServer::OnSetMacro);
    Serve(VornProto::MT_FLIP_MACRO_STATE, &CEngineServer::OnFlipMacroState);
    Serve(VornProto::MT_SET_BEEP, &CEngineServer::OnSetBeep);
    unit_->SetHandler(VornProto::MT_HOST_EXIT, [this](std::shared_ptr<CMsgPack> packet) {
        const std::uint32_t source = packet->header.source_id;
        ServePacket(*packet, nullptr, [this, source](AnswerSlot&) {
            log_.Write("the host leaves; every macro stops");
            table_->StopAll();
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
            ServePacket(*packet, nullptr, [](AnswerSlot&) { return kResultUnsupported; });
        });
    }

    auto block = CAddressBlock::Publish(options_.hostId, unit_->GetQueueName(), key_->PublicKey());
    if (!block)
        return plat::Status::Failure(block.Error());
    block_ = std::make_unique<CAddressBlock>(std::move(*block));
    log_.Write("engine " + std::string(kEngineVersion) + " serves host id " + std::to_string(options_.hostId) +
               " on queue " + unit_->GetQueueName());
    return {};
}

void CEngineServer::Shutdown()
{
    {
        std::unique_lock lock(servingMutex_);
        if (closing_)
            return;
        closing_ = true;
    }
    // Runs may still be asking the host, so the queue outlives them.
    table_.reset();
    if (host_)
        host_->Stop();
    unit_.reset();
    host_.reset();
    actions_.reset();
    block_.reset();
}

template <typename Request>
void CEngineServer::Serve(std::uint8_t type, std::uint8_t (CEngineServer::*handle)(const Request&, AnswerSlot&))
{
    unit_->SetHandler(type, [this, handle](std::shared_ptr<CMsgPack> packet) {
        Request request;
        ServePacket(*packet, &request, [&](AnswerSlot& answer) { return (this->*handle)(request, answer); });
    });
}

void CEngineServer::ServePacket(CMsgPack& packet, google::protobuf::Message* request, const Handle& handle)
{
    std::shared_lock serving(servingMutex_);
    if (closing_)
        return;
    Client client;
    {
        std::lock_guard lock(clientsMutex_);
        if (auto found = clients_.find(packet.header.source_id); found != clients_.end())
            client = found->second;
    }
    if (client.destination == 0) {
        // Without a registration there is no queue to answer into.
        transcript_.Record(Direction::In, packet.header, nullptr, "unknown source id; dropped");
        log_.Write("a request of type " + std::to_string(packet.header.type) + " from unknown source " +
                   std::to_string(packet.header.source_id) + " is dropped");
        return;
    }
    const bool parsed = !request || packet.GetPayload().empty() || packet.ParseFrom(*request, client.key);
    transcript_.Record(Direction::In, packet.header, parsed ? request : nullptr,
                       parsed ? "" : "the payload does not decipher or parse");
    AnswerSlot answer;
    const std::uint8_t result = parsed ? handle(answer) : kResultBadRequest;
    if (packet.header.flags & Common::PACK_FLAG_WAIT)
        Answer(client, packet, result, answer.get());
}

void CEngineServer::Answer(const Client& client, const CMsgPack& request, std::uint8_t result,
                           const google::protobuf::Message* message)
{
    CMsgPack answer;
    answer.CopyHeader(request);
    answer.header.result = result;
    if (message && !answer.SerializeTo(*message, client.key)) {
        answer.header.result = kResultFailed;
        message = nullptr;
    }
    const int code = unit_->Answer(client.destination, answer);
    transcript_.Record(Direction::Out, answer.header, message,
                       code == Common::IPC_OK ? "" : "not delivered (error " + std::to_string(code) + ")");
}

bool CEngineServer::RefuseThisRegistration()
{
    std::error_code error;
    return !options_.refuseRegister.empty() && std::filesystem::remove(options_.refuseRegister, error);
}

void CEngineServer::OnRegister(CMsgPack& packet)
{
    std::shared_lock serving(servingMutex_);
    if (closing_)
        return;
    const std::vector<std::uint8_t>& payload = packet.GetPayload();
    // RSA blinding gives the deciphering thread OpenSSL random state of its own, freed only
    // when that thread ends. The queue's receiving threads are detached and may outlive
    // the engine's exit, so the deciphering runs on a thread that is waited for.
    plat::Result<std::vector<std::uint8_t>> plain = plat::Result<std::vector<std::uint8_t>>::Failure("");
    std::thread([&] { plain = key_->Decrypt(payload.data(), payload.size()); }).join();
    VornProto::_Register_R request;
    if (!plain || !request.ParseFromArray(plain->data(), static_cast<int>(plain->size())) ||
        request.private_key().size() < 8 || request.msg_name().empty()) {
        const std::string why = plain ? "the registration does not parse" : plain.Error();
        transcript_.Record(Direction::In, packet.header, nullptr, why);
        log_.Write("a registration is dropped: " + why);
        return;
    }
    transcript_.Record(Direction::In, packet.header, &request);

    const std::uint32_t destination = unit_->Connect(request.msg_name());
    if (destination == 0) {
        log_.Write("cannot open the queue " + request.msg_name() + " of a registering host");
        return;
    }
    const Client client {destination, request.private_key()};
    if (RefuseThisRegistration()) {
        log_.Write("registration refused on purpose (MORVANE_REFUSE_REGISTER)");
        Answer(client, packet, kResultRefused, nullptr);
        unit_->RemoveDestination(destination);
        return;
    }
    {
        std::lock_guard lock(clientsMutex_);
        clients_[destination] = client;
    }
    // The client's source id is its destination id, so that the type-2 packet the transport
    // makes up when the host's process ends names the same client as a real unregistration.
    VornProto::_Register_A registered;
    registered.set_source_id(destination);
    registered.set_process_id(static_cast<std::uint32_t>(plat::Process::CurrentId()));
    Answer(client, packet, kResultOk, &registered);
    host_->SetHost(destination, client.key);
    if (request.process_id() != 0)
        unit_->WatchProcess(destination, static_cast<int>(request.process_id()));
    log_.Write("host process " + std::to_string(request.process_id()) + " registered as source " +
               std::to_string(destination));
}

void CEngineServer::OnUnregister(const CMsgPack& packet)
{
    std::shared_lock serving(servingMutex_);
    if (closing_)
        return;
    const std::uint32_t source = packet.header.source_id;
    transcript_.Record(Direction::In, packet.header, nullptr);
    {
        std::lock_guard lock(clientsMutex_);
        if (clients_.erase(source) == 0)
            return;
    }
    host_->DropHost(source);
    if (windows_)
        windows_->CloseHost(source);
    unit_->RemoveDestination(source);
    log_.Write("source " + std::to_string(source) + " left");
}

std::uint8_t CEngineServer::OnRunMacro(const VornProto::_RunMacro_R& request, AnswerSlot&)
{
    return table_->Run(request.macro_id());
}

std::uint8_t CEngineServer::OnAddMacro(const VornProto::_AddMacro_R& request, AnswerSlot& answer)
{
    const VornProto::_MacroRunData& data = request.macro_run_data();
    if (data.macro_data_type() != VornProto::MDT_FILE_CODE && data.macro_data_type() != VornProto::MDT_FILE_TEXT) {
        log_.Write("macro data type " + std::to_string(data.macro_data_type()) + " is not served");
        return kResultUnsupported;
    }
    auto info = table_->Add(data.file_name(), data.macro_data_type() == VornProto::MDT_FILE_CODE);
    if (!info) {
        log_.Write("macro " + data.file_name() + " refused: " + info.Error());
        return kResultBadMacro;
    }
    auto added = std::make_unique<VornProto::_AddMacro_A>();
    *added->mutable_macro_info() = *info;
    log_.Write("macro " + info->macro_id() + " (" + info->macro_name() + ") added from " + data.file_name());
    answer = std::move(added);
    return kResultOk;
}

std::uint8_t CEngineServer::OnStopMacro(const VornProto::_StopMacro_R& request, AnswerSlot&)
{
    return table_->Stop(request.macro_id(), request.thread_id());
}

std::uint8_t CEngineServer::OnEnableHotkey(const VornProto::_EnableHotkey_R& request, AnswerSlot&)
{
    if (request.hotkey_type() < 0 || request.hotkey_type() > 4)
        return kResultBadRequest;
    table_->EnableHotkeys(request.hotkey_type(), Hotkey::FromPacked(request.stop_all_hotkey()));
    return kResultOk;
}

std::uint8_t CEngineServer::OnStopAllMacro(const VornProto::_StopAllMacro_R&, AnswerSlot&)
{
    table_->StopAll();
    return kResultOk;
}

std::uint8_t CEngineServer::OnSaveOrRestore(const VornProto::_SaveOrRestroeVornUIAttr_R& request, AnswerSlot&)
{
    return table_->SaveOrRestoreVars(request.macro_id(), request.is_save());
}

std::uint8_t CEngineServer::OnSetMacro(const VornProto::_SetMacro_R& request, AnswerSlot&)
{
    return table_->SetMacro(request.macro_info());
}

std::uint8_t CEngineServer::OnFlipMacroState(const VornProto::_FlipMacroState_R& request, AnswerSlot&)
{
    return table_->Flip(request.macro_id());
}

std::uint8_t CEngineServer::OnSetBeep(const VornProto::_SetBeep_R& request, AnswerSlot&)
{
    actions_->SetBeep(request.is_eable());
    return kResultOk;
}

}  // namespace Morvane
