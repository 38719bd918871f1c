/*
 * Parses decimal integers and implements Value, which holds a number or a text. Every numeric use
 * goes through AsNumber, which reads a text with ParseDecimal, so "12" acts as 12 while "12 "
 * stays plain text.
 */
#include "Value.h"

#include <algorithm>
#include <charconv>

namespace Morvane {

std::optional<long long> ParseDecimal(std::string_view text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    // from_chars takes a leading '-' but no '+' or blanks. A value beyond the range of long long
    // fails, and so does anything left over after the digits.
    if (text.empty() || error != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::size_t Utf8Length(std::string_view text)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives one per
    // character in valid UTF-8.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string Value::Text() const
{
    if (const auto* number = std::get_if<long long>(&value_))
        return std::to_string(*number);
    return std::get<std::string>(value_);
}

std::size_t Value::Size() const
{
    if (const auto* text = std::get_if<std::string>(&value_))
        return text->size();
    return sizeof(long long);
}

std::optional<long long> Value::AsNumber() const
{
    if (const auto* number = std::get_if<long long>(&value_))
        return *number;
    return ParseDecimal(std::get<std::string>(value_));
}

std::string Value::Shown() const
{
    constexpr std::size_t kShownBytes = 40;
    std::string text = Text();
    if (text.size() <= kShownBytes)
        return text;
    std::size_t end = kShownBytes;
    // Back to the first byte of the character that would be cut.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end) + "...";
}

plat::Result<long long> Value::Number() const
{
    if (auto number = AsNumber())
        return *number;
    return plat::Result<long long>::Failure("'" + Shown() + "' is not a number");
}

bool Value::Truth() const
{
    // A text that reads as a number follows the number, so "0" and "-0" are false. Other texts are
    // false only when empty.
    if (auto number = AsNumber())
        return *number != 0;
    return !std::get<std::string>(value_).empty();
}

}  // namespace Morvane
