#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Names (INI sections and keys, archive entries, markers) compare ignoring the case of the
// ASCII letters only: other bytes, UTF-8 included, must match exactly, whatever the locale.
constexpr char AsciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// `text` without the characters of `blanks` at either end.
constexpr std::string_view Trim(std::string_view text, std::string_view blanks)
{
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// `text` with each "\n" (a backslash and an n) made a line feed: how our one-line text
// tables write a text of several lines.
inline std::string UnescapeLineFeeds(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The longest start of the UTF-8 `text` of at most `maxBytes` bytes that does not end in
// the middle of a character.
constexpr std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return text.substr(0, n);
}

struct Utf8Character {
    char32_t code;
    std::size_t length;  // in bytes; 0 when no well-formed character starts there
};

// The UTF-8 character that starts at byte `at` of `text`: no stray continuation bytes, no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
constexpr Utf8Character Utf8CharacterAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || text.size() - at < length)
        return {0, 0};
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

// Whether `text` is well-formed UTF-8.
constexpr bool IsValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8CharacterAt(text, i).length;
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

// The characters of UTF-8 `text`; a byte that starts no well-formed character is skipped.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// Appends `character` to `text` as UTF-8; a surrogate or a code beyond U+10FFFF as U+FFFD.
void AppendUtf8(std::string& text, char32_t character);

}  // namespace plat
