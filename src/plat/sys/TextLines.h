#pragma once

#include <string_view>
#include <vector>

namespace plat {

// The lines of `text`, split at line feeds, each without the carriage return before its
// line feed; a last line feed ends the last line rather than starting an empty one.
inline std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace plat
