#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"

// How skin descriptions write their values: lists separated by commas, decimal numbers
// that may start with blanks, colours as red,green,blue.
namespace skin {

// The parts of a comma list, blanks kept; an empty text is one empty part.
std::vector<std::string_view> SplitList(std::string_view value);

// The decimal number at the start of `text` after leading blanks, with an optional sign;
// 0 when there is none. Numbers beyond the range of int stop at its ends.
int ParseInt(std::string_view text);

// Exactly `count` numbers, or nothing when the list has another number of parts.
std::optional<std::vector<int>> ParseInts(std::string_view value, std::size_t count);

// "R,G,B" as a colour, each part reduced to its low 8 bits; nothing unless three parts.
std::optional<plat::COLORREF> ParseColor(std::string_view value);

}  // namespace skin
