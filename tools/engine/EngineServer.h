#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "AddressBlock.h"
#include "EngineOptions.h"
#include "RsaKeyPair.h"
#include "engine/VornEngine.pb.h"
#include "plat/sys/Result.h"

namespace Common {
class CMessageUnit;
class CMsgPack;
}

namespace Morvane {

class CEngineLog;
class CHostSession;
class CHotkeyOwners;
class CTranscript;
class CUserVarStore;
class IDesktop;
class ISetupWindows;

// The engine's side of the protocol: its receiving queue and address block, one session
// per registered host, and one handler per request type. Every request is answered at
// once and acts on the asking host's own macros; macros run on threads of their own.
class CEngineServer {
public:
    // Asked for every registration before it is accepted; true refuses it (result 7).
    using RegistrationGate = std::function<bool()>;

    // `desktop` and `windows` are null without a display.
    CEngineServer(const EngineOptions& options, CEngineLog& log, CTranscript& transcript, IDesktop* desktop,
                  ISetupWindows* windows);
    CEngineServer(const CEngineServer&) = delete;
    CEngineServer& operator=(const CEngineServer&) = delete;
    ~CEngineServer();

    // Makes the RSA key and the receiving queue and publishes the address block: after
    // this, hosts can register.
    plat::Status Start();
    // Set before Start.
    void SetRegistrationGate(RegistrationGate gate) { gate_ = std::move(gate); }
    // Returns once no host is registered (each one unregistered or its process ended);
    // from then on every registration is refused, so the engine can only end.
    void WaitUntilNoHostIsLeft();
    // Removes the address block, stops answering, stops every macro and removes the queue.
    void Shutdown();

private:
    using AnswerSlot = std::unique_ptr<google::protobuf::Message>;
    using Handle = std::function<std::uint8_t(CHostSession& host, AnswerSlot& answer)>;
    using Session = std::shared_ptr<CHostSession>;

    template <typename Request>
    void Serve(std::uint8_t type,
               std::uint8_t (CEngineServer::*handle)(CHostSession&, const Request&, AnswerSlot&));
    // Finds the sender's session, deciphers `request` (when given) from the payload, runs
    // `handle` and answers when the sender waits.
    void ServePacket(Common::CMsgPack& packet, google::protobuf::Message* request, const Handle& handle);
    void Answer(std::uint32_t destination, const std::string& key, const Common::CMsgPack& request,
                std::uint8_t result, const google::protobuf::Message* message);
    Session FindSession(std::uint32_t source);

    void OnRegister(Common::CMsgPack& packet);
    // A real unregistration, or the one the transport makes up when a host's process ends.
    void OnUnregister(const Common::CMsgPack& packet);
    void Refuse(std::uint32_t destination, const std::string& key, const Common::CMsgPack& request,
                const std::string& why);

    std::uint8_t OnRunMacro(CHostSession& host, const VornProto::_RunMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnAddMacro(CHostSession& host, const VornProto::_AddMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnStopMacro(CHostSession& host, const VornProto::_StopMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnEnableHotkey(CHostSession& host, const VornProto::_EnableHotkey_R& request, AnswerSlot& answer);
    std::uint8_t OnStopAllMacro(CHostSession& host, const VornProto::_StopAllMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnShowSetupWindow(CHostSession& host, const VornProto::_ShowSetupWindow_R& request,
                                   AnswerSlot& answer);
    std::uint8_t OnSaveOrRestore(CHostSession& host, const VornProto::_SaveOrRestroeVornUIAttr_R& request,
                                 AnswerSlot& answer);
    std::uint8_t OnSetMacro(CHostSession& host, const VornProto::_SetMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnFlipMacroState(CHostSession& host, const VornProto::_FlipMacroState_R& request,
                                  AnswerSlot& answer);
    std::uint8_t OnSetBeep(CHostSession& host, const VornProto::_SetBeep_R& request, AnswerSlot& answer);

    const EngineOptions& options_;
    CEngineLog& log_;
    CTranscript& transcript_;
    IDesktop* desktop_;
    ISetupWindows* windows_;
    RegistrationGate gate_;

    std::unique_ptr<CUserVarStore> store_;
    std::unique_ptr<CRsaKeyPair> key_;
    std::shared_ptr<Common::CMessageUnit> unit_;
    std::unique_ptr<CHotkeyOwners> hotkeys_;
    std::unique_ptr<CAddressBlock> block_;

    std::mutex hostsMutex_;
    std::condition_variable hostsChanged_;
    std::unordered_map<std::uint32_t, Session> hosts_;
    bool lastHostGone_ = false;

    // Handlers hold it shared; Shutdown takes it to wait for them and close the door.
    std::shared_mutex servingMutex_;
    bool closing_ = false;
};

}  // namespace Morvane
