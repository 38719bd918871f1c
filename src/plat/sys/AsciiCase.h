#pragma once

#include <algorithm>
#include <string_view>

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

}  // namespace plat
