/*
 * Copies the engine's _MacroInfo into the host's MacroRecord and splits combined hotkey values
 * back into their key and modifier halves, the inverse of MacroRecord::Combine.
 */
#include "engine/MacroRecord.h"

#include "engine/VornEngine.pb.h"

namespace VornClient {

void MacroRecord::SetHotkeys(std::uint32_t begin, std::uint32_t pause, std::uint32_t stop)
{
    // For example, 0x00030041 gives key 0x0041 and modifiers 0x0003; a uint32 shifted right by 16
    // always fits the 16-bit modifier field.
    begin_hotkey = static_cast<std::uint16_t>(begin);
    begin_hotkey_mod = static_cast<std::uint16_t>(begin >> 16);
    pause_hotkey = static_cast<std::uint16_t>(pause);
    pause_hotkey_mod = static_cast<std::uint16_t>(pause >> 16);
    stop_hotkey = static_cast<std::uint16_t>(stop);
    stop_hotkey_mod = static_cast<std::uint16_t>(stop >> 16);
}

MacroRecord MacroRecord::FromMacroInfo(const VornProto::_MacroInfo& info)
{
    MacroRecord record;
    record.enable = info.enable();
    record.run_once = info.run_once();
    // The engine's values are cut to their low 16 bits, so 0x10041 is kept as 0x0041. The other
    // fields are copied as they are.
    record.begin_hotkey = static_cast<std::uint16_t>(info.begin_hotkey());
    record.begin_hotkey_mod = static_cast<std::uint16_t>(info.begin_hotkey_mod());
    record.pause_hotkey = static_cast<std::uint16_t>(info.pause_hotkey());
    record.pause_hotkey_mod = static_cast<std::uint16_t>(info.pause_hotkey_mod());
    record.stop_hotkey = static_cast<std::uint16_t>(info.stop_hotkey());
    record.stop_hotkey_mod = static_cast<std::uint16_t>(info.stop_hotkey_mod());
    record.auto_run = info.auto_run();
    record.run_speed = info.run_speed();
    record.repeat_time = info.repeat_time();
    record.repeat_type = info.repeat_type();
    record.setup_ui_type = info.setup_ui_type();
    record.vornui_width = info.vornui_width();
    record.vornui_height = info.vornui_height();
    record.macro_type = info.macro_type();
    record.script_syntax_version = info.script_syntax_version();
    record.macro_name = info.macro_name();
    record.macro_id = info.macro_id();
    record.macro_description = info.macro_description();
    record.last_write_time = info.last_write_time();
    record.enable_window = info.enable_window();
    record.runner_version = info.runner_version();
    return record;
}

}  // namespace VornClient
