/*
 * Parses the lines after "@" into a MacroHeader, one line per Parse call, matching keys without
 * regard to ASCII case. Description lines accumulate. Speed, repeat, the three hotkeys, name, id
 * and size may each appear once, and seen_ tracks this across calls. Var lines go through
 * ParseVar, which also fills the declared_ map that Declared exposes. A rejected line returns a
 * Failure and leaves the header as it was; only seen_ may have grown.
 */
#include "MacroHeader.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "CommandParser.h"
#include "LineText.h"
#include "Value.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

constexpr std::size_t kMaxVars = 256;
constexpr std::size_t kMaxIdLength = 64;

bool IsMacroId(std::string_view id)
{
    return !id.empty() && id.size() <= kMaxIdLength && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

plat::Status CHeaderParser::Parse(std::string_view text)
{
    auto [key, value] = SplitWord(text);
    MacroHeader& header = header_;
    const auto fail = [](const std::string& what) { return plat::Status::Failure(what); };
    // Records the key on every call and reports whether it was new. The key is recorded before its
    // value is checked, so after a rejected first @speed a second @speed fails as given twice.
    const auto once = [&](const char* name) {
        const bool first = std::find(seen_.begin(), seen_.end(), name) == seen_.end();
        seen_.emplace_back(name);
        return first;
    };
    if (plat::EqualsIgnoringAsciiCase(key, "description")) {
        // Each @description line adds one line to the description, and the first one adds no
        // leading newline.
        header.description += (header.description.empty() ? "" : "\n") + std::string(value);
        return {};
    }
    if (plat::EqualsIgnoringAsciiCase(key, "var"))
        return ParseVar(value);

    struct Scalar {
        const char* name;
        long long minimum, maximum;
        int* target;
    };
    // Ranges are inclusive, @speed from 1 to 1000 and @repeat from 0 to 1000000, so the cast to
    // int below cannot overflow.
    const std::array<Scalar, 2> scalars {{{"speed", 1, 1000, &header.speed}, {"repeat", 0, 1000000, &header.repeat}}};
    for (const Scalar& scalar : scalars) {
        if (!plat::EqualsIgnoringAsciiCase(key, scalar.name))
            continue;
        if (!once(scalar.name))
            return fail(std::string("@") + scalar.name + " given twice");
        const auto number = ParseDecimal(value);
        if (!number || *number < scalar.minimum || *number > scalar.maximum)
            return fail(std::string("@") + scalar.name + " needs a number from " + std::to_string(scalar.minimum) +
                        " to " + std::to_string(scalar.maximum));
        *scalar.target = static_cast<int>(*number);
        return {};
    }
    const std::array<std::pair<const char*, Hotkey*>, 3> hotkeys {
        {{"begin", &header.begin}, {"pause", &header.pause}, {"stop", &header.stop}}};
    for (const auto& [name, target] : hotkeys) {
        if (!plat::EqualsIgnoringAsciiCase(key, name))
            continue;
        if (!once(name))
            return fail(std::string("@") + name + " given twice");
        auto hotkey = ParseHotkey(value);
        if (!hotkey)
            return fail(hotkey.Error());
        *target = *hotkey;
        return {};
    }
    if (plat::EqualsIgnoringAsciiCase(key, "name") || plat::EqualsIgnoringAsciiCase(key, "id")) {
        const bool isId = plat::EqualsIgnoringAsciiCase(key, "id");
        if (!once(isId ? "id" : "name"))
            return fail(std::string("@") + (isId ? "id" : "name") + " given twice");
        // @name takes any text, even an empty one; only @id is checked.
        if (isId && !IsMacroId(value))
            return fail("@id needs 1 to 64 letters, digits, '_', '-' or '.'");
        (isId ? header.id : header.name) = value;
        return {};
    }
    if (plat::EqualsIgnoringAsciiCase(key, "size")) {
        if (!once("size"))
            return fail("@size given twice");
        // Splits at the first "x" or "X": "800x600" gives 800 and 600. "800" has no x, so the
        // height stays empty and the line fails.
        const std::size_t x = value.find_first_of("xX");
        const auto w = ParseDecimal(TrimBlanks(value.substr(0, x)));
        const auto h = x == std::string_view::npos ? std::nullopt : ParseDecimal(TrimBlanks(value.substr(x + 1)));
        if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096)
            return fail("@size needs WIDTHxHEIGHT, each from 1 to 4096");
        header.width = static_cast<std::uint32_t>(*w);
        header.height = static_cast<std::uint32_t>(*h);
        return {};
    }
    return fail("unknown header @" + std::string(key));
}

// "@var name = value | description"
plat::Status CHeaderParser::ParseVar(std::string_view text)
{
    // Only the first "=" splits, so the value may itself hold "=". A line without any "=" fails.
    const std::size_t equals = text.find('=');
    const std::string_view name = TrimBlanks(text.substr(0, equals));
    if (equals == std::string_view::npos || !IsVarName(name))
        return plat::Status::Failure("@var needs NAME = VALUE (NAME: letters, digits and '_')");
    std::string_view rest = text.substr(equals + 1);
    // Example: "delay = 50 | pause in ms" gives the name "delay", the value "50" and the
    // description "pause in ms". With no bar the description is empty and the value runs to the
    // end.
    const std::size_t bar = rest.find('|');
    const std::string_view description = bar == std::string_view::npos ? std::string_view() : TrimBlanks(rest.substr(bar + 1));
    const std::string_view value = TrimBlanks(rest.substr(0, bar));
    auto& vars = header_.vars;
    if (std::any_of(vars.begin(), vars.end(), [&](const UserVar& var) { return var.name == name; }))
        return plat::Status::Failure("variable " + std::string(name) + " declared twice");
    // Checked before the push, so exactly 256 variables fit and the 257th fails.
    if (vars.size() == kMaxVars)
        return plat::Status::Failure("more than 256 variables");
    vars.push_back({std::string(name), std::string(value), std::string(description)});
    declared_[std::string(name)] = std::string(value);
    return {};
}

}  // namespace Morvane
