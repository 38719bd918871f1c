#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Modifier flags of a hotkey, as the Windows hotkey control sets them.
constexpr std::uint16_t HOTKEYF_SHIFT = 0x01;
constexpr std::uint16_t HOTKEYF_CONTROL = 0x02;
constexpr std::uint16_t HOTKEYF_ALT = 0x04;

// Key codes above this one are mouse hotkeys, numbered from kFirstMouseHotkey by their
// position in the mouse-hotkey menu.
constexpr std::uint16_t kLastKeyboardHotkey = 0x8000;
constexpr std::uint16_t kFirstMouseHotkey = 0x8001;
constexpr int kMouseHotkeyMenu = 209;

// String resources of the script page's button captions; each takes the hotkey text.
constexpr unsigned kStartCaption = 62081;
constexpr unsigned kPauseCaption = 62082;
constexpr unsigned kStopCaption = 62083;
// Shown in a caption in place of an empty hotkey text.
constexpr unsigned kNoHotkeyText = 62062;

struct KeyName {
    std::uint16_t code;
    std::string name;
};

// The key-name table as the text block it is kept in: per entry "0x", the code in lowercase
// hexadecimal, a line feed, the name and a line feed.
std::string_view KeyNameBlock();
// The entries of that block, in its order.
const std::vector<KeyName>& KeyNames();

// The text the user sees for a hotkey, such as "Ctrl+Alt+F10". Mouse hotkeys are named from
// the menu `menuId` (0: none, which leaves them without text) and never carry modifiers.
std::string HotkeyText(std::uint16_t key, std::uint16_t modifiers, int menuId);

// The caption string `captionId` with the hotkey text in it, or with the text of "no hotkey"
// when the hotkey text is empty.
std::string HotkeyCaption(unsigned captionId, std::string_view hotkeyText);
