#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace Morvane {

// A macro line's text without the blanks at either end.
std::string_view TrimBlanks(std::string_view text);
// The first word and the rest, both trimmed.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text);
// Commands, keywords and their options ignore the case of ASCII letters.
std::string LowerAscii(std::string_view text);

}  // namespace Morvane
