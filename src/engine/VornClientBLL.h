#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "engine/VornEngine.pb.h"

namespace Common {
class CMessageUnitClient;
class CMsgPack;
}  // namespace Common

namespace VornClient {

// What the engine tells the host unasked: a macro's status (type 16: started 1, paused 2,
// continued 3, ended 4) or a taskbar tip (type 17).
struct EngineNotice {
    std::uint8_t type = 0;
    std::string macroId;
    int status = 0;
    std::uint32_t threadId = 0;
    std::string tip;
};

// The host's side of the conversation with the runner engine: owns the message unit,
// registers, turns each operation into a request and answers the engine's own requests.
// Results are the transport's codes, else the answer's result byte; 0 is success.
class CVornClientBLL {
public:
    static constexpr std::uint32_t kHostId = 9;

    // `hostId` names the engine's address block; tests give their own so that they never
    // meet a real engine.
    explicit CVornClientBLL(std::uint32_t hostId = kHostId);
    // Stops telling the error callback, unregisters when still registered, then releases the
    // message unit.
    ~CVornClientBLL();
    CVornClientBLL(const CVornClientBLL&) = delete;
    CVornClientBLL& operator=(const CVornClientBLL&) = delete;

    // A new message unit with a random queue name in place of any earlier one (whose
    // registration ends first).
    bool Init();
    bool Register();
    void Unregister();

    int AddMacro(const std::string& filePath, VornProto::_MacroDataType dataType,
                 VornProto::_AddMacro_A& answer);
    int RunMacro(const std::string& macroId);
    int StopMacro(const std::string& macroId);
    int StopAllMacro(bool includeVornuiThreads);
    int FlipMacroState(const std::string& macroId);
    int ShowSetupWindow(const VornProto::_ShowSetupWindow_R& request);
    int SetBeep(bool on);
    int EnableHotkey(int hotkeyMode, std::uint32_t stopAllHotkey);
    int SaveOrRestroeVornUIAttr(const std::string& macroId, bool isSave);
    int SetMacro(const VornProto::_MacroInfo& info);
    int NotifyHostExit();

    // Sends `request` as a packet of `type` in the way the protocol table gives for it. For
    // a request the outcome is the transport's code when it is not 0, else the answer's
    // result byte; a non-empty answer payload is deciphered into `answer` when one is
    // given (17 when that fails and the result byte is 0).
    int SendRequest(std::uint8_t type, const google::protobuf::Message* request,
                    google::protobuf::Message* answer = nullptr);

    // The begin confirmation the engine gets: false until the start-up has finished.
    void SetAutoConfirm(bool confirm) { autoConfirm_ = confirm; }
    bool IsRegistered() const { return registered_; }
    // Hears the transport's error codes; 21 when the engine's process has ended.
    void SetErrorCallback(std::function<void(int)> callback);
    // Hears the engine's notices (16, 17) on a receiving thread, before they are answered, so
    // that one notice's handling ends before the engine sends the next.
    void SetNoticeCallback(std::function<void(const EngineNotice&)> callback);

private:
    void OnBeginConfirm(Common::CMessageUnitClient& unit, const Common::CMsgPack& request);
    // Types 16 and 17: handed to the notice callback, then answered with an empty answer.
    void OnNotice(Common::CMessageUnitClient& unit, const Common::CMsgPack& request);
    static void AnswerEmpty(Common::CMessageUnitClient& unit, const Common::CMsgPack& request);
    void OnError(int code);
    std::string SessionKey() const;

    const std::uint32_t hostId_;
    std::atomic<bool> registered_ {false};
    std::atomic<bool> autoConfirm_ {false};
    mutable std::mutex mutex_;  // guards sessionKey_, errorCallback_ and noticeCallback_
    std::string sessionKey_;
    std::function<void(int)> errorCallback_;
    std::function<void(const EngineNotice&)> noticeCallback_;
    std::shared_ptr<Common::CMessageUnitClient> unit_;
};

}  // namespace VornClient
