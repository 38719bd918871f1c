/*
 * Turns hotkeys into the text the user sees. Keyboard keys are named from a text block that is
 * parsed once into a static table, with a character fallback for codes that have no entry. Mouse
 * hotkeys are named from the second item's submenu of a menu resource. HotkeyCaption puts the
 * finished text into a caption string.
 */
#include "app/HotkeyText.h"

#include <charconv>

#include "plat/sys/Resources.h"

namespace {

constexpr std::string_view kKeyNameBlock =
    "0x14\nCapsLock\n0x10\nShift\n0x11\nCtrl\n0x12\nAlt\n0x5b\nWin\n0x5c\nWin\n"
    "0x26\nUp\n0x28\nDown\n0x25\nLeft\n0x27\nRight\n0x2d\nInsert\n0x24\nHome\n"
    "0x21\nPageUp\n0x2e\nDelete\n0x23\nEnd\n0x22\nPageDown\n0x8\nBackSpace\n0xd\nEnter\n"
    "0x5d\nRight Mouse\n0x20\nSpace\n0x9\nTab\n0x1b\nEsc\n"
    "0x70\nF1\n0x71\nF2\n0x72\nF3\n0x73\nF4\n0x74\nF5\n0x75\nF6\n"
    "0x76\nF7\n0x77\nF8\n0x78\nF9\n0x79\nF10\n0x7a\nF11\n0x7b\nF12\n"
    "0x91\nScroll Lock\n0x13\nPause/Break\n0x90\nNum Lock\n"
    "0x6f\nNum /\n0x6a\nNum *\n0x6d\nNum -\n0x6b\nNum +\n"
    "0xbd\n-\n0xbb\n=\n0xdc\n\\\n0xdb\n[\n0xdd\n]\n0xba\n;\n0xde\n'\n0xbc\n,\n0xbe\n.\n0xbf\n/\n0xc0\n`\n"
    "0x67\nNum 7\n0x68\nNum 8\n0x69\nNum 9\n0x64\nNum 4\n0x65\nNum 5\n0x66\nNum 6\n"
    "0x61\nNum 1\n0x62\nNum 2\n0x63\nNum 3\n0x60\nNum 0\n0x6e\nNum .\n"
    "0x2c\nPrint Screen\n0xa0\nLeftShift\n0xa1\nRightShift\n"
    "0xa2\nLeftCtrl\n0xa3\nRightCtrl\n0xa4\nLeftAlt\n0xa5\nRightAlt\n";

std::vector<KeyName> ParseKeyNames(std::string_view block)
{
    std::vector<KeyName> names;
    while (!block.empty()) {
        const std::size_t codeEnd = block.find('\n');
        const std::size_t nameEnd = block.find('\n', codeEnd + 1);
        // Parsing stops at the first entry without its two line feeds or its "0x" prefix; the
        // entries before it are kept.
        if (codeEnd == std::string_view::npos || nameEnd == std::string_view::npos || !block.starts_with("0x"))
            break;
        std::uint16_t code = 0;
        // The digits between "0x" and the first line feed are read in base 16; if they do not
        // parse, the code stays 0.
        std::from_chars(block.data() + 2, block.data() + codeEnd, code, 16);
        names.push_back({code, std::string(block.substr(codeEnd + 1, nameEnd - codeEnd - 1))});
        // The next entry starts right after the name's line feed.
        block.remove_prefix(nameEnd + 1);
    }
    return names;
}

std::string KeyboardKeyName(std::uint16_t key)
{
    // The table is searched first, so its names win over the character fallback below.
    for (const KeyName& entry : KeyNames()) {
        if (entry.code == key)
            return entry.name;
    }
    // Letters and digits have no entry: their virtual-key codes are their characters.
    const bool printable = key >= 0x20 && key <= 0x7E;
    const bool lowercase = key >= 'a' && key <= 'z';
    // Example: 0x41 has no entry and gives "A", while 0x6C has no entry and is lowercase, so it
    // gives an empty name.
    return printable && !lowercase ? std::string(1, static_cast<char>(key)) : std::string();
}

std::string MouseHotkeyName(std::uint16_t key, int menuId)
{
    if (menuId == 0)
        return {};
    const auto menu = plat::res::LoadMenu(menuId);
    if (!menu || menu->empty() || (*menu)[0].items.size() < 2)
        return {};
    // The mouse hotkeys are the submenu of the second item under the menu's first top-level entry.
    const std::vector<plat::res::MenuItem>& mouseItems = (*menu)[0].items[1].items;
    // HotkeyText calls this only for keys above kLastKeyboardHotkey, so the subtraction never goes
    // below zero. Example: 0x8003 is position 2, the third item.
    const std::size_t position = key - kFirstMouseHotkey;
    if (position >= mouseItems.size() || mouseItems[position].separator)
        return {};
    return mouseItems[position].text;
}

}  // namespace

std::string_view KeyNameBlock()
{
    return kKeyNameBlock;
}

const std::vector<KeyName>& KeyNames()
{
    // Parsed on the first call and shared by every caller afterwards.
    static const std::vector<KeyName> names = ParseKeyNames(kKeyNameBlock);
    return names;
}

std::string HotkeyText(std::uint16_t key, std::uint16_t modifiers, int menuId)
{
    if (key > kLastKeyboardHotkey)
        return MouseHotkeyName(key, menuId);
    std::string text;
    // The prefixes always come in the order Ctrl, Alt, Shift, whatever the order of the bits.
    // Example: modifiers 0x05 with key 0x41 give "Alt+Shift+A".
    if (modifiers & HOTKEYF_CONTROL)
        text += "Ctrl+";
    if (modifiers & HOTKEYF_ALT)
        text += "Alt+";
    if (modifiers & HOTKEYF_SHIFT)
        text += "Shift+";
    return text + KeyboardKeyName(key);
}

std::string HotkeyCaption(unsigned captionId, std::string_view hotkeyText)
{
    std::string caption = plat::res::LoadString(captionId);
    const std::string_view argument = hotkeyText.empty() ? plat::res::LoadString(kNoHotkeyText) : hotkeyText;
    // The captions are our own resources with one "%s"; the hotkey text goes in as it is.
    if (const std::size_t slot = caption.find("%s"); slot != std::string::npos)
        caption.replace(slot, 2, argument);
    return caption;
}
