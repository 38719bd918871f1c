/*
 * Reads numbers, comma lists and colours from skin attribute text, and pairs each value with a
 * note for the skin's author. Scan takes the leading signed decimal and caps it at ±2^40, and
 * ReadNumber clamps that into a NumberRange's limits, noting text that is no number or is out of
 * range. ReadNumbers splits on commas, demands an exact part count and joins the parts' notes.
 * ReadColor and the Into helpers build on ReadNumbers.
 */
#include "skin/SkinValues.h"

#include <climits>

#include "plat/ui/ScreenBounds.h"

namespace skin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Far beyond int, and far from the ends of long long: a longer run of digits stops here.
constexpr long long kScanLimit = 1LL << 40;

// The number at the start of `text` (after blanks, with a sign), stopped at ±kScanLimit.
long long Scan(std::string_view text)
{
    text = Trimmed(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (std::size_t i = 0; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), kScanLimit);
    return negative ? -value : value;
}

// A sign and digits and nothing else, blanks around allowed.
bool IsWholeNumber(std::string_view text)
{
    text = Trimmed(text);
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    // A lone sign, or a blank text, is no whole number.
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

struct Limits {
    long long low;
    long long high;
};

Limits LimitsOf(NumberRange range)
{
    switch (range) {
    case NumberRange::kCoordinate:
        return {-plat::kMaxCoordinate, plat::kMaxCoordinate};
    case NumberRange::kWindowExtent:
        return {0, plat::kMaxWindowExtent};
    case NumberRange::kPercent:
        return {0, 100};
    case NumberRange::kAny:
        break;
    }
    // Values not listed in the switch also get the full int range.
    return {INT_MIN, INT_MAX};
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string CountText(std::size_t count)
{
    return count == 1 ? "one number" : std::to_string(count) + " numbers";
}

}  // namespace

std::vector<std::string_view> SplitList(std::string_view value)
{
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t comma = value.find(',');
        // substr with npos takes the rest, so the last part is pushed before returning. For
        // example, "" gives one empty part, and "1,,2" gives "1", "" and "2".
        parts.push_back(value.substr(0, comma));
        if (comma == std::string_view::npos)
            return parts;
        value.remove_prefix(comma + 1);
    }
}

int ParseInt(std::string_view text)
{
    const long long value = Scan(text);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

Reading<int> ReadNumber(std::string_view text, NumberRange range)
{
    const long long scanned = Scan(text);
    const Limits limits = LimitsOf(range);
    // Example: "5000" with kPercent scans as 5000 and clamps to 100. The note then says it is out
    // of range (0 to 100) and read as 100.
    const int value = static_cast<int>(std::clamp(scanned, limits.low, limits.high));
    Reading<int> reading{value, {}};
    // A blank text fails IsWholeNumber but trims to empty, so it reads as 0 with no note. "12px"
    // reads as 12 with a "no whole number" note, and that note takes the place of any out-of-range
    // note.
    if (!IsWholeNumber(text) && !Trimmed(text).empty())
        reading.note = Quoted(text) + " is no whole number; read as " + std::to_string(value);
    else if (value != scanned)
        reading.note = Quoted(Trimmed(text)) + " is out of range (" + std::to_string(limits.low) + " to " +
                       std::to_string(limits.high) + "); read as " + std::to_string(value);
    return reading;
}

Reading<std::vector<int>> ReadNumbers(std::string_view value, std::span<const NumberRange> ranges)
{
    const auto parts = SplitList(value);
    // A count mismatch gives no value, so Into callers keep their field. For example, "1,2" where
    // three are needed gives "needs 3 numbers, not 2; ignored".
    if (parts.size() != ranges.size())
        return {std::nullopt,
                "needs " + CountText(ranges.size()) + ", not " + std::to_string(parts.size()) + "; ignored"};
    Reading<std::vector<int>> reading{std::vector<int>(), {}};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        auto number = ReadNumber(parts[i], ranges[i]);
        // ReadNumber always fills its value, so the dereference holds for every part.
        reading.value->push_back(*number.value);
        reading.note = JoinNotes(std::move(reading.note), number.note);
    }
    return reading;
}

Reading<std::vector<int>> ReadNumbers(std::string_view value, std::size_t count, NumberRange range)
{
    const std::vector<NumberRange> ranges(count, range);
    return ReadNumbers(value, ranges);
}

Reading<plat::COLORREF> ReadColor(std::string_view value)
{
    const auto rgb = ReadNumbers(value, 3, NumberRange::kAny);
    if (!rgb.value)
        return {std::nullopt, rgb.note};
    const auto& parts = *rgb.value;
    return {plat::RGB(parts[0], parts[1], parts[2]), rgb.note};
}

Note ReadNumberInto(int& field, std::string_view value, NumberRange range)
{
    const auto number = ReadNumbers(value, 1, range);
    if (number.value)
        field = number.value->front();
    return number.note;
}

Note ReadColorInto(plat::COLORREF& field, std::string_view value)
{
    const auto color = ReadColor(value);
    if (color.value)
        field = *color.value;
    return color.note;
}

Note JoinNotes(Note first, const Note& second)
{
    // If first is empty, second is returned as it is; if second is empty, first is kept; if both
    // are set, the result is "first; second".
    if (first.empty())
        return second;
    if (!second.empty())
        first += "; " + second;
    return first;
}

}  // namespace skin
