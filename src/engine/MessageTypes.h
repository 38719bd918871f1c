#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace google::protobuf {
class Message;
}

namespace VornProto {

// The type byte of a packet header: it alone says which message the payload holds.
constexpr std::uint8_t MT_REGISTER = 1;
constexpr std::uint8_t MT_UNREGISTER = 2;
constexpr std::uint8_t MT_RUN_MACRO = 3;
constexpr std::uint8_t MT_ADD_MACRO = 4;
constexpr std::uint8_t MT_STOP_MACRO = 6;
constexpr std::uint8_t MT_ENABLE_HOTKEY = 10;
constexpr std::uint8_t MT_STOP_ALL_MACRO = 13;
constexpr std::uint8_t MT_SHOW_SETUP_WINDOW = 14;
constexpr std::uint8_t MT_BEGIN_CONFIRM = 15;
constexpr std::uint8_t MT_NOTICE_MACRO_STATUS = 16;
constexpr std::uint8_t MT_UPDATE_TASKBAR_MACRO_TIPS = 17;
constexpr std::uint8_t MT_SAVE_OR_RESTORE_VORNUI_ATTR = 19;
constexpr std::uint8_t MT_SET_MACRO = 20;
constexpr std::uint8_t MT_FLIP_MACRO_STATE = 21;
constexpr std::uint8_t MT_SET_BEEP = 23;
constexpr std::uint8_t MT_HOST_EXIT = 24;

// How a message travels: a host request waits up to kRequestTimeoutMs for its answer, a
// posted one is sent and forgotten, an engine request is answered by the host at once.
enum class Delivery { HostRequest, HostPosted, EngineRequest };
// How a non-empty payload is enciphered: only the registration uses the engine's RSA key.
enum class Cipher { None, Rsa, Des };

constexpr std::uint32_t kRequestTimeoutMs = 3000;

struct MessageType {
    std::uint8_t type;
    std::string_view constant;
    std::string_view request;  // message in the payload; empty for an empty payload
    std::string_view answer;   // message in the answer's payload; empty when none
    Delivery delivery;
    Cipher cipher;
};

// Every message type the host uses. Host and engine both read the protocol from here.
inline constexpr std::array<MessageType, 16> kMessageTypes {{
    {MT_REGISTER, "MT_REGISTER", "_Register_R", "_Register_A", Delivery::HostRequest, Cipher::Rsa},
    {MT_UNREGISTER, "MT_UNREGISTER", "", "", Delivery::HostPosted, Cipher::None},
    {MT_RUN_MACRO, "MT_RUN_MACRO", "_RunMacro_R", "", Delivery::HostRequest, Cipher::Des},
    {MT_ADD_MACRO, "MT_ADD_MACRO", "_AddMacro_R", "_AddMacro_A", Delivery::HostRequest, Cipher::Des},
    {MT_STOP_MACRO, "MT_STOP_MACRO", "_StopMacro_R", "", Delivery::HostRequest, Cipher::Des},
    {MT_ENABLE_HOTKEY, "MT_ENABLE_HOTKEY", "_EnableHotkey_R", "", Delivery::HostRequest, Cipher::Des},
    {MT_STOP_ALL_MACRO, "MT_STOP_ALL_MACRO", "_StopAllMacro_R", "", Delivery::HostRequest, Cipher::Des},
    {MT_SHOW_SETUP_WINDOW, "MT_SHOW_SETUP_WINDOW", "_ShowSetupWindow_R", "", Delivery::HostRequest,
     Cipher::Des},
    {MT_BEGIN_CONFIRM, "MT_BEGIN_CONFIRM", "_BeginConfirm_R", "_BeginConfirm_A",
     Delivery::EngineRequest, Cipher::Des},
    {MT_NOTICE_MACRO_STATUS, "MT_NOTICE_MACRO_STATUS", "_NoticeMacroStatus_R", "",
     Delivery::EngineRequest, Cipher::Des},
    {MT_UPDATE_TASKBAR_MACRO_TIPS, "MT_UPDATE_TASKBAR_MACRO_TIPS", "_UpdateTaskbarMacroTips_R", "",
     Delivery::EngineRequest, Cipher::Des},
    {MT_SAVE_OR_RESTORE_VORNUI_ATTR, "MT_SAVE_OR_RESTORE_VORNUI_ATTR", "_SaveOrRestroeVornUIAttr_R",
     "", Delivery::HostRequest, Cipher::Des},
    {MT_SET_MACRO, "MT_SET_MACRO", "_SetMacro_R", "", Delivery::HostPosted, Cipher::Des},
    {MT_FLIP_MACRO_STATE, "MT_FLIP_MACRO_STATE", "_FlipMacroState_R", "", Delivery::HostRequest,
     Cipher::Des},
    {MT_SET_BEEP, "MT_SET_BEEP", "_SetBeep_R", "", Delivery::HostRequest, Cipher::Des},
    {MT_HOST_EXIT, "MT_HOST_EXIT", "", "", Delivery::HostRequest, Cipher::None},
}};

// The table's entry for `type`, or nullptr for a type the host does not use.
constexpr const MessageType* FindMessageType(std::uint8_t type)
{
    for (const auto& entry : kMessageTypes) {
        if (entry.type == type)
            return &entry;
    }
    return nullptr;
}

// A new, empty message of the schema by its name ("_RunMacro_R"); nullptr for an empty or
// unknown name.
std::unique_ptr<google::protobuf::Message> NewMessage(std::string_view name);

}  // namespace VornProto
