#pragma once

#include <cstdint>
#include <string>

namespace VornProto {
class _MacroInfo;
}

namespace VornClient {

// The host's copy of the _MacroInfo the engine returned for an added macro.
struct MacroRecord {
    std::uint32_t enable = 0;
    std::uint32_t run_once = 0;
    std::uint16_t begin_hotkey = 0;
    std::uint16_t begin_hotkey_mod = 0;
    std::uint16_t pause_hotkey = 0;
    std::uint16_t pause_hotkey_mod = 0;
    std::uint16_t stop_hotkey = 0;
    std::uint16_t stop_hotkey_mod = 0;
    std::int32_t auto_run = 0;
    std::int32_t run_speed = 0;
    std::int32_t repeat_time = 0;
    std::int32_t repeat_type = 0;
    std::int32_t setup_ui_type = 0;
    std::uint32_t vornui_width = 0;
    std::uint32_t vornui_height = 0;
    std::uint32_t macro_type = 0;
    std::uint32_t script_syntax_version = 0;
    std::string macro_name;
    std::string macro_id;
    std::string macro_description;
    std::string last_write_time;
    std::string enable_window;
    std::string runner_version;
    std::uint32_t alter_flags = 0;

    // Hotkeys fold key and modifiers into one value: key | modifiers << 16.
    static std::uint32_t Combine(std::uint16_t key, std::uint16_t modifiers)
    {
        return key | static_cast<std::uint32_t>(modifiers) << 16;
    }
    std::uint32_t BeginHotkey() const { return Combine(begin_hotkey, begin_hotkey_mod); }
    std::uint32_t PauseHotkey() const { return Combine(pause_hotkey, pause_hotkey_mod); }
    std::uint32_t StopHotkey() const { return Combine(stop_hotkey, stop_hotkey_mod); }
    void SetHotkeys(std::uint32_t begin, std::uint32_t pause, std::uint32_t stop);

    // Hotkey fields are cut to 16 bits; alter_flag is not kept.
    static MacroRecord FromMacroInfo(const VornProto::_MacroInfo& info);
};

}  // namespace VornClient
