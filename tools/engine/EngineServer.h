#pragma once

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

class CEngineActions;
class CEngineLog;
class CHostLink;
class CMacroTable;
class CTranscript;
class CUserVarStore;
class IDesktop;
class ISetupWindows;

// The engine's side of the protocol: its receiving queue and address block, the clients
// that registered, and one handler per request type. Every request is answered at once;
// macros run on threads of their own.
class CEngineServer {
public:
    // `desktop` and `windows` are null without a display.
    CEngineServer(const EngineOptions& options, CEngineLog& log, CTranscript& transcript, IDesktop* desktop,
                  ISetupWindows* windows);
    CEngineServer(const CEngineServer&) = delete;
    CEngineServer& operator=(const CEngineServer&) = delete;
    ~CEngineServer();

    // Makes the RSA key and the receiving queue and publishes the address block: after
    // this, hosts can register.
    plat::Status Start();
    // Stops answering, stops every macro and removes the queue and the address block.
    void Shutdown();

private:
    using AnswerSlot = std::unique_ptr<google::protobuf::Message>;
    using Handle = std::function<std::uint8_t(AnswerSlot& answer)>;
    struct Client {
        std::uint32_t destination = 0;
        std::string key;
    };

    template <typename Request>
    void Serve(std::uint8_t type, std::uint8_t (CEngineServer::*handle)(const Request&, AnswerSlot&));
    // Finds the client, deciphers `request` (when given) from the payload, runs `handle`
    // and answers when the sender waits.
    void ServePacket(Common::CMsgPack& packet, google::protobuf::Message* request, const Handle& handle);
    void Answer(const Client& client, const Common::CMsgPack& request, std::uint8_t result,
                const google::protobuf::Message* message);

    void OnRegister(Common::CMsgPack& packet);
    void OnUnregister(const Common::CMsgPack& packet);
    bool RefuseThisRegistration();

    std::uint8_t OnRunMacro(const VornProto::_RunMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnAddMacro(const VornProto::_AddMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnStopMacro(const VornProto::_StopMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnEnableHotkey(const VornProto::_EnableHotkey_R& request, AnswerSlot& answer);
    std::uint8_t OnStopAllMacro(const VornProto::_StopAllMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnSaveOrRestore(const VornProto::_SaveOrRestroeVornUIAttr_R& request, AnswerSlot& answer);
    std::uint8_t OnSetMacro(const VornProto::_SetMacro_R& request, AnswerSlot& answer);
    std::uint8_t OnFlipMacroState(const VornProto::_FlipMacroState_R& request, AnswerSlot& answer);
    std::uint8_t OnSetBeep(const VornProto::_SetBeep_R& request, AnswerSlot& answer);

    const EngineOptions& options_;
    CEngineLog& log_;
    CTranscript& transcript_;
    IDesktop* desktop_;
    ISetupWindows* windows_;

    std::unique_ptr<CUserVarStore> store_;
    std::unique_ptr<CRsaKeyPair> key_;
    std::shared_ptr<Common::CMessageUnit> unit_;
    std::unique_ptr<CHostLink> host_;
    std::unique_ptr<CEngineActions> actions_;
    std::unique_ptr<CMacroTable> table_;
    std::unique_ptr<CAddressBlock> block_;

    std::mutex clientsMutex_;
    std::unordered_map<std::uint32_t, Client> clients_;

    // Handlers hold it shared; Shutdown takes it to wait for them and close the door.
    std::shared_mutex servingMutex_;
    bool closing_ = false;
};

}  // namespace Morvane
