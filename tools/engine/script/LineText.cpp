/*
 * Small helpers for macro lines. They trim ASCII blanks (space, tab, CR, VT, FF), split off the
 * first word at the first space or tab and trim the rest, and lowercase ASCII letters.
 */
#include "LineText.h"

#include <algorithm>

#include "plat/sys/Text.h"

namespace Morvane {

std::string_view TrimBlanks(std::string_view text)
{
    return plat::Trim(text, " \t\r\v\f");
}

std::pair<std::string_view, std::string_view> SplitWord(std::string_view text)
{
    const std::size_t end = text.find_first_of(" \t");
    if (end == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, end), TrimBlanks(text.substr(end))};
}

std::string LowerAscii(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), plat::AsciiLower);
    return lower;
}

}  // namespace Morvane
