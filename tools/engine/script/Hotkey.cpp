/*
 * Parses hotkey text into a virtual-key code plus modifier bits. Leading "ctrl", "shift" and "alt"
 * prefixes, each followed by '+', are stripped in any order. The remainder is then looked up as a
 * single letter or digit, or as a name of the KeyNames table.
 */
#include "Hotkey.h"

#include <cctype>
#include <optional>
#include <string>

#include "LineText.h"
#include "app/HotkeyText.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

std::optional<std::uint16_t> KeyCode(std::string_view name)
{
    // A single letter or digit maps to its upper-case character code, so "a" becomes 'A'.
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(name[0])));
    for (const KeyName& entry : KeyNames()) {
        if (plat::EqualsIgnoringAsciiCase(entry.name, name))
            return entry.code;
    }
    return std::nullopt;
}

}  // namespace

plat::Result<Hotkey> ParseHotkey(std::string_view text)
{
    const std::string_view whole = TrimBlanks(text);
    text = whole;
    Hotkey hotkey;
    static constexpr std::pair<const char*, std::uint16_t> kModifiers[] = {
        {"ctrl", HOTKEYF_CONTROL}, {"shift", HOTKEYF_SHIFT}, {"alt", HOTKEYF_ALT}};
    // Passes repeat until one strips nothing, which accepts "Shift+Ctrl+A" as well as
    // "Ctrl+Shift+A".
    for (bool more = true; more;) {
        more = false;
        for (const auto& [name, flag] : kModifiers) {
            const std::size_t length = std::char_traits<char>::length(name);
            // A text no longer than the modifier name, such as "Ctrl", is not stripped but looked
            // up as a key name.
            if (text.size() <= length || !plat::EqualsIgnoringAsciiCase(text.substr(0, length), name))
                continue;
            const std::string_view rest = TrimBlanks(text.substr(length));
            // Something must follow the '+', so in "Shift+" the prefix stays and the whole text
            // fails as an unknown key.
            if (rest.size() > 1 && rest.front() == '+') {
                hotkey.modifiers |= flag;
                text = TrimBlanks(rest.substr(1));
                more = true;
            }
        }
    }
    const auto code = KeyCode(text);
    // The error quotes the whole trimmed input, not just the part left after the modifiers.
    if (!code)
        return plat::Result<Hotkey>::Failure("unknown key '" + std::string(whole) + "'");
    hotkey.key = *code;
    return hotkey;
}

}  // namespace Morvane
