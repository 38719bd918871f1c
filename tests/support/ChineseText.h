#pragma once

#include <string_view>

namespace test {

// Whether the UTF-8 `text` has a Chinese character or full-width punctuation in it: a lead
// byte of U+3000 to U+9FFF, or of the full-width forms (EF BC, EF BD).
inline bool HasChinese(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte >= 0xE3 && byte <= 0xE9) ||
            (byte == 0xEF && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xFE) == 0xBC))
            return true;
    }
    return false;
}

}  // namespace test
