/*
 * Converts UTF-8 text to code points through Utf8CharacterAt, and code points back to UTF-8 bytes.
 */
#include "Text.h"

namespace plat {

std::vector<char32_t> DecodeUtf8(std::string_view text)
{
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Character character = Utf8CharacterAt(text, i);
        // An ill-formed byte is dropped and decoding resumes at the next byte, so "\xC3A" yields
        // only 'A'.
        if (character.length == 0) {
            ++i;
            continue;
        }
        characters.push_back(character.code);
        i += character.length;
    }
    return characters;
}

void AppendUtf8(std::string& text, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    // The code's range decides the byte count: U+00E9 is below 0x800 and becomes 0xC3 0xA9.
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += {static_cast<char>(0xC0 | c >> 6), static_cast<char>(0x80 | (c & 0x3F))};
    } else if (c < 0x10000) {
        text += {static_cast<char>(0xE0 | c >> 12), static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    } else {
        text += {static_cast<char>(0xF0 | c >> 18), static_cast<char>(0x80 | (c >> 12 & 0x3F)),
                 static_cast<char>(0x80 | (c >> 6 & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    }
}

}  // namespace plat
