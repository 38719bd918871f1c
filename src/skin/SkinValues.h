#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plat/ui/Types.h"

// How skin descriptions write their values: lists separated by commas, decimal numbers
// that may start with blanks, colours as red,green,blue. Reading a value also tells what its
// author should hear about it.
namespace skin {

// What a skin's author should hear about one attribute; empty when its value was taken as
// written.
using Note = std::string;

// A value as read: nothing when the value is ignored, and the note about it.
template <class T>
struct Reading {
    std::optional<T> value;
    Note note;
};

// Where a number of a skin must lie; a number outside is brought to the nearer end.
enum class NumberRange {
    kAny,           // ids, flags, colour parts: the range of int
    kCoordinate,    // positions and sizes inside a window: what a screen can hold
    kWindowExtent,  // a window's own width or height
    kPercent,       // 0 to 100
};

// The parts of a comma list, blanks kept; an empty text is one empty part.
std::vector<std::string_view> SplitList(std::string_view value);

// The decimal number at the start of `text` after leading blanks, with an optional sign;
// 0 when there is none. Numbers beyond the range of int stop at its ends.
int ParseInt(std::string_view text);

// One number as ParseInt reads it, brought into `range`. There is always a value; the note
// tells when the text was no number (a blank text is 0 without a note) or out of range.
Reading<int> ReadNumber(std::string_view text, NumberRange range);

// Exactly one number per entry of `ranges`, each read as ReadNumber does; nothing when the
// list has another number of parts.
Reading<std::vector<int>> ReadNumbers(std::string_view value, std::span<const NumberRange> ranges);
Reading<std::vector<int>> ReadNumbers(std::string_view value, std::size_t count, NumberRange range);

// "R,G,B" as a colour, each part reduced to its low 8 bits; nothing unless three parts.
Reading<plat::COLORREF> ReadColor(std::string_view value);

// One number or a colour read into `field`, which keeps what it held when the value is
// ignored (a list of several numbers where one is wanted); the note about the value.
Note ReadNumberInto(int& field, std::string_view value, NumberRange range);
Note ReadColorInto(plat::COLORREF& field, std::string_view value);
// A flag (an int or a bool) is one number of any size; it is set when the number is not 0.
template <class Flag>
Note ReadFlagInto(Flag& field, std::string_view value)
{
    int number = field ? 1 : 0;
    Note note = ReadNumberInto(number, value, NumberRange::kAny);
    field = number != 0;
    return note;
}

// Both notes about one value, in one line.
Note JoinNotes(Note first, const Note& second);

}  // namespace skin
