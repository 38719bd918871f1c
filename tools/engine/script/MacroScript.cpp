#include "MacroScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "app/HotkeyText.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

using ParseFailure = plat::Result<CMacroScript>;

constexpr std::size_t kMaxVars = 256;
constexpr std::size_t kMaxNameLength = 64;

std::string_view Trim(std::string_view text)
{
    return plat::Trim(text, " \t\r\v\f");
}

// The first word and the rest, both trimmed.
std::pair<std::string_view, std::string_view> SplitWord(std::string_view text)
{
    const std::size_t end = text.find_first_of(" \t");
    if (end == std::string_view::npos)
        return {text, {}};
    return {text.substr(0, end), Trim(text.substr(end))};
}

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    while (!text.empty()) {
        auto [word, rest] = SplitWord(text);
        words.emplace_back(word);
        text = rest;
    }
    return words;
}

std::optional<long long> ParseInteger(std::string_view text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
}

bool IsVarName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameLength || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool IsMacroId(std::string_view id)
{
    return !id.empty() && id.size() <= kMaxNameLength && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
    });
}

std::optional<std::uint16_t> KeyCode(std::string_view name)
{
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<std::uint16_t>(std::toupper(static_cast<unsigned char>(name[0])));
    for (const KeyName& entry : KeyNames()) {
        if (plat::EqualsIgnoringAsciiCase(entry.name, name))
            return entry.code;
    }
    return std::nullopt;
}

class Parser {
public:
    ParseFailure Parse(std::string_view text)
    {
        if (text.size() > kMaxMacroText)
            return ParseFailure::Failure("the macro is larger than 1 MiB");
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        int line = 0;
        while (!text.empty() || line == 0) {
            ++line;
            const std::size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (auto done = ParseLine(line, Trim(raw)); !done)
                return ParseFailure::Failure(done.Error());
            if (text.empty())
                break;
        }
        if (!open_.empty())
            return ParseFailure::Failure(At(open_.back().line, "'repeat' has no matching 'end'"));
        return std::move(script_);
    }

private:
    static std::string At(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

    plat::Status ParseLine(int line, std::string_view text)
    {
        if (text.empty() || text.front() == '#')
            return {};
        if (text.front() == '@') {
            if (seenCommand_)
                return plat::Status::Failure(At(line, "header lines (@...) must come before the first command"));
            return ParseHeader(line, text.substr(1));
        }
        seenCommand_ = true;
        return ParseCommand(line, text);
    }

    plat::Status ParseHeader(int line, std::string_view text)
    {
        auto [key, value] = SplitWord(text);
        MacroHeader& header = script_.header;
        const auto fail = [line](const std::string& what) { return plat::Status::Failure(At(line, what)); };
        const auto once = [&](const char* name) {
            const bool first = std::find(seenHeaders_.begin(), seenHeaders_.end(), name) == seenHeaders_.end();
            seenHeaders_.emplace_back(name);
            return first;
        };
        if (plat::EqualsIgnoringAsciiCase(key, "description")) {
            header.description += (header.description.empty() ? "" : "\n") + std::string(value);
            return {};
        }
        if (plat::EqualsIgnoringAsciiCase(key, "var"))
            return ParseVar(line, value);

        struct Scalar {
            const char* name;
            long long minimum, maximum;
            int* target;
        };
        const std::array<Scalar, 2> scalars {{{"speed", 1, 1000, &header.speed}, {"repeat", 0, 1000000, &header.repeat}}};
        for (const Scalar& scalar : scalars) {
            if (!plat::EqualsIgnoringAsciiCase(key, scalar.name))
                continue;
            if (!once(scalar.name))
                return fail(std::string("@") + scalar.name + " given twice");
            const auto number = ParseInteger(value);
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
            if (isId && !IsMacroId(value))
                return fail("@id needs 1 to 64 letters, digits, '_', '-' or '.'");
            (isId ? header.id : header.name) = value;
            return {};
        }
        if (plat::EqualsIgnoringAsciiCase(key, "size")) {
            if (!once("size"))
                return fail("@size given twice");
            const std::size_t x = value.find_first_of("xX");
            const auto w = ParseInteger(Trim(value.substr(0, x)));
            const auto h = x == std::string_view::npos ? std::nullopt : ParseInteger(Trim(value.substr(x + 1)));
            if (!w || !h || *w < 1 || *h < 1 || *w > 4096 || *h > 4096)
                return fail("@size needs WIDTHxHEIGHT, each from 1 to 4096");
            header.width = static_cast<std::uint32_t>(*w);
            header.height = static_cast<std::uint32_t>(*h);
            return {};
        }
        return fail("unknown header @" + std::string(key));
    }

    // "@var name = value | description"
    plat::Status ParseVar(int line, std::string_view text)
    {
        const std::size_t equals = text.find('=');
        const std::string_view name = Trim(text.substr(0, equals));
        if (equals == std::string_view::npos || !IsVarName(name))
            return plat::Status::Failure(At(line, "@var needs NAME = VALUE (NAME: letters, digits and '_')"));
        std::string_view rest = text.substr(equals + 1);
        const std::size_t bar = rest.find('|');
        const std::string_view description = bar == std::string_view::npos ? std::string_view() : Trim(rest.substr(bar + 1));
        const std::string_view value = Trim(rest.substr(0, bar));
        auto& vars = script_.header.vars;
        if (std::any_of(vars.begin(), vars.end(), [&](const UserVar& var) { return var.name == name; }))
            return plat::Status::Failure(At(line, "variable " + std::string(name) + " declared twice"));
        if (vars.size() == kMaxVars)
            return plat::Status::Failure(At(line, "more than 256 variables"));
        vars.push_back({std::string(name), std::string(value), std::string(description)});
        declared_[std::string(name)] = std::string(value);
        return {};
    }

    // A literal is checked now; one with a "$" reference is checked when it runs.
    plat::Status CheckNumber(int line, const std::string& text, long long minimum, long long maximum)
    {
        if (text.find('$') != std::string::npos)
            return CheckReferences(line, text);
        const auto number = ParseInteger(text);
        if (!number || *number < minimum || *number > maximum)
            return plat::Status::Failure(At(line, "'" + text + "' is not a number from " + std::to_string(minimum) +
                                                      " to " + std::to_string(maximum)));
        return {};
    }

    plat::Status CheckReferences(int line, const std::string& text)
    {
        if (auto filled = Substitute(text, declared_); !filled)
            return plat::Status::Failure(At(line, filled.Error()));
        return {};
    }

    plat::Status CheckKey(int line, const std::string& text)
    {
        if (text.find('$') != std::string::npos)
            return CheckReferences(line, text);
        if (auto hotkey = ParseHotkey(text); !hotkey)
            return plat::Status::Failure(At(line, hotkey.Error()));
        return {};
    }

    plat::Status ParseCommand(int line, std::string_view text)
    {
        const auto [first, remainder] = SplitWord(text);
        // Named copies: lambdas below cannot capture structured bindings on every compiler.
        const std::string_view word = first, rest = remainder;
        const auto fail = [line](const std::string& what) { return plat::Status::Failure(At(line, what)); };
        Statement statement;
        statement.line = line;

        if (plat::EqualsIgnoringAsciiCase(word, "end")) {
            if (!rest.empty())
                return fail("'end' takes nothing after it");
            if (open_.empty())
                return fail("'end' without 'repeat'");
            Statement done = std::move(open_.back());
            open_.pop_back();
            Current().push_back(std::move(done));
            return {};
        }

        struct Command {
            const char* name;
            Op op;
        };
        static constexpr Command kCommands[] = {
            {"log", Op::Log},       {"tip", Op::Tip},     {"delay", Op::Delay}, {"beep", Op::Beep},
            {"key", Op::Key},       {"keydown", Op::KeyDown}, {"keyup", Op::KeyUp}, {"move", Op::Move},
            {"click", Op::Click},   {"set", Op::Set},     {"repeat", Op::Repeat}};
        const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                           [&](const Command& c) { return plat::EqualsIgnoringAsciiCase(word, c.name); });
        if (command == std::end(kCommands))
            return fail("unknown command '" + std::string(word) + "'");
        statement.op = command->op;
        const std::vector<std::string> words = Words(rest);

        plat::Status checked;
        switch (statement.op) {
        case Op::Log:
        case Op::Tip:
            statement.args = {std::string(rest)};
            checked = CheckReferences(line, statement.args[0]);
            break;
        case Op::Beep:
            if (!words.empty())
                return fail("'beep' takes nothing after it");
            break;
        case Op::Delay:
            if (words.size() != 1)
                return fail("'delay' needs one number of milliseconds");
            statement.args = words;
            checked = CheckNumber(line, words[0], 0, 86400000);
            break;
        case Op::Key:
        case Op::KeyDown:
        case Op::KeyUp:
            if (rest.empty())
                return fail("'" + std::string(word) + "' needs a key name");
            statement.args = {std::string(rest)};
            checked = CheckKey(line, statement.args[0]);
            break;
        case Op::Move:
            if (words.size() != 2)
                return fail("'move' needs X and Y");
            statement.args = words;
            checked = CheckNumber(line, words[0], 0, 65535);
            if (checked)
                checked = CheckNumber(line, words[1], 0, 65535);
            break;
        case Op::Click:
            if (words.size() > 1 || (words.size() == 1 && !plat::EqualsIgnoringAsciiCase(words[0], "left") &&
                                     !plat::EqualsIgnoringAsciiCase(words[0], "middle") && !plat::EqualsIgnoringAsciiCase(words[0], "right")))
                return fail("'click' takes left, middle or right");
            statement.args = {words.empty() ? std::string("left") : words[0]};
            std::transform(statement.args[0].begin(), statement.args[0].end(), statement.args[0].begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            break;
        case Op::Set: {
            auto [name, value] = SplitWord(rest);
            if (!declared_.contains(std::string(name)))
                return fail("'set' needs a variable declared with @var, not '" + std::string(name) + "'");
            statement.args = {std::string(name), std::string(value)};
            checked = CheckReferences(line, statement.args[1]);
            break;
        }
        case Op::Repeat:
            if (words.size() > 1)
                return fail("'repeat' takes at most one count");
            if (static_cast<int>(open_.size()) == kMaxRepeatDepth)
                return fail("repeats nested deeper than 16");
            statement.args = words;
            if (!words.empty())
                checked = CheckNumber(line, words[0], 0, 1000000000);
            if (checked)
                open_.push_back(std::move(statement));
            return checked;
        }
        if (!checked)
            return checked;
        Current().push_back(std::move(statement));
        return {};
    }

    std::vector<Statement>& Current() { return open_.empty() ? script_.body : open_.back().body; }

    CMacroScript script_;
    std::vector<Statement> open_;  // repeats waiting for their "end"
    std::vector<std::string> seenHeaders_;
    VarValues declared_;
    bool seenCommand_ = false;
};

}  // namespace

plat::Result<Hotkey> ParseHotkey(std::string_view text)
{
    const std::string_view whole = Trim(text);
    text = whole;
    Hotkey hotkey;
    static constexpr std::pair<const char*, std::uint16_t> kModifiers[] = {
        {"ctrl", HOTKEYF_CONTROL}, {"shift", HOTKEYF_SHIFT}, {"alt", HOTKEYF_ALT}};
    for (bool more = true; more;) {
        more = false;
        for (const auto& [name, flag] : kModifiers) {
            const std::size_t length = std::char_traits<char>::length(name);
            if (text.size() <= length || !plat::EqualsIgnoringAsciiCase(text.substr(0, length), name))
                continue;
            const std::string_view rest = Trim(text.substr(length));
            if (rest.size() > 1 && rest.front() == '+') {
                hotkey.modifiers |= flag;
                text = Trim(rest.substr(1));
                more = true;
            }
        }
    }
    const auto code = KeyCode(text);
    if (!code)
        return plat::Result<Hotkey>::Failure("unknown key '" + std::string(whole) + "'");
    hotkey.key = *code;
    return hotkey;
}

plat::Result<CMacroScript> ParseMacro(std::string_view text)
{
    return Parser().Parse(text);
}

plat::Result<std::string> Substitute(std::string_view text, const VarValues& vars)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '$') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '$') {
            out += '$';
            ++i;
            continue;
        }
        std::size_t start = i + 1, end = start;
        const bool braced = start < text.size() && text[start] == '{';
        if (braced) {
            end = text.find('}', ++start);
            if (end == std::string_view::npos)
                return plat::Result<std::string>::Failure("'${' without '}'");
        } else {
            while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
        }
        const std::string name(text.substr(start, end - start));
        const auto found = vars.find(name);
        if (found == vars.end())
            return plat::Result<std::string>::Failure(name.empty() ? std::string("'$' without a variable name (write $$ for $)")
                                                                   : "unknown variable $" + name);
        out += found->second;
        i = braced ? end : end - 1;
    }
    return out;
}

}  // namespace Morvane
