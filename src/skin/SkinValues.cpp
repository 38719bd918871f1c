#include "skin/SkinValues.h"

#include <climits>

namespace skin {

std::vector<std::string_view> SplitList(std::string_view value)
{
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t comma = value.find(',');
        parts.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        value.remove_prefix(comma + 1);
    }
}

int ParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return static_cast<int>(-value);
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

std::optional<std::vector<int>> ParseInts(std::string_view value, std::size_t count)
{
    const auto parts = SplitList(value);
    if (parts.size() != count)
        return std::nullopt;
    std::vector<int> numbers;
    numbers.reserve(count);
    for (const auto part : parts)
        numbers.push_back(ParseInt(part));
    return numbers;
}

std::optional<plat::COLORREF> ParseColor(std::string_view value)
{
    const auto rgb = ParseInts(value, 3);
    if (!rgb)
        return std::nullopt;
    return plat::RGB((*rgb)[0], (*rgb)[1], (*rgb)[2]);
}

}  // namespace skin
