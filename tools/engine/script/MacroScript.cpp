#include "MacroScript.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>

#include "CommandParser.h"
#include "app/HotkeyText.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

using ParseFailure = plat::Result<CMacroScript>;

constexpr std::size_t kMaxVars = 256;
constexpr std::size_t kMaxNameLength = 64;
// An if may have this many elif parts.
constexpr int kMaxElifs = 100;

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

std::optional<long long> ParseInteger(std::string_view text)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || text.empty())
        return std::nullopt;
    return value;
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
        auto errors = Check(text);
        if (!errors.empty())
            return ParseFailure::Failure(errors.front());
        return std::move(script_);
    }

    std::vector<std::string> Check(std::string_view text)
    {
        if (text.size() > kMaxMacroText)
            return {"the macro is larger than 1 MiB"};
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        int line = 0;
        while (!text.empty() || line == 0) {
            ++line;
            const std::size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (auto done = ParseLine(line, Trim(raw)); !done)
                errors_.push_back({line, done.Error()});
            if (text.empty())
                break;
        }
        for (const Block& block : open_)
            errors_.push_back({block.statement.line, At(block.statement.line, "'" + block.keyword + "' has no matching 'end'")});
        CheckNames();
        std::stable_sort(errors_.begin(), errors_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> texts;
        for (auto& [errorLine, error] : errors_)
            texts.push_back(std::move(error));
        return texts;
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

    plat::Status ParseCommand(int line, std::string_view text)
    {
        const auto [first, remainder] = SplitWord(text);
        const std::string word = LowerAscii(first);
        const std::string_view rest = remainder;
        const auto fail = [line](const std::string& what) { return plat::Status::Failure(At(line, what)); };

        if (word == "end" || word == "else" || word == "break" || word == "continue" || word == "return") {
            if (!rest.empty())
                return fail("'" + word + "' takes nothing after it");
        }
        if (word == "end")
            return CloseBlock(line);
        if (word == "else") {
            if (open_.empty() || open_.back().keyword != "if" || open_.back().inElse)
                return fail("'else' without 'if'");
            open_.back().inElse = true;
            return {};
        }
        if (word == "sub")
            return OpenSub(line, rest);
        if (word == "elif" && (open_.empty() || open_.back().keyword != "if" || open_.back().inElse))
            return fail("'elif' without 'if'");
        if ((word == "break" || word == "continue") && !InLoop())
            return fail("'" + word + "' outside 'repeat' and 'while'");
        if (word == "return" && !inSub_)
            return fail("'return' outside a sub");

        const CommandContext context {declared_, [this, line](const std::string& name, const std::string& unknown) {
                                          uses_.push_back({line, name, unknown});
                                      }};
        auto statement = Morvane::ParseCommand(word, rest, context);
        const bool opens = word == "repeat" || word == "while" || word == "if" || word == "elif";
        if (!statement && !opens)
            return fail(statement.Error());
        Statement parsed = statement ? std::move(*statement) : Statement {};
        parsed.line = line;
        if (parsed.op == Op::Let)
            lets_.insert(parsed.args[0]);
        if (parsed.op == Op::Call)
            calls_.push_back({line, parsed.args[0]});
        if (!opens) {
            Current().push_back(std::move(parsed));
            return {};
        }
        // A block whose first line is wrong is still opened, so that its end matches.
        if (word == "elif") {
            if (open_.back().elifs == kMaxElifs)
                return fail("more than " + std::to_string(kMaxElifs) + " 'elif' parts");
            open_.back().inElse = true;
            parsed.op = Op::If;
            open_.push_back({std::move(parsed), "if", false, true, open_.back().elifs + 1});
        } else {
            if (Depth() == kMaxBlockDepth)
                return fail("blocks nested deeper than " + std::to_string(kMaxBlockDepth));
            open_.push_back({std::move(parsed), word});
        }
        if (!statement)
            return fail(statement.Error());
        return {};
    }

    plat::Status OpenSub(int line, std::string_view name)
    {
        if (!open_.empty())
            return plat::Status::Failure(At(line, "'sub' inside another block: subs stand alone"));
        if (!IsVarName(name))
            return plat::Status::Failure(At(line, "'sub' needs a name (letters, digits and '_')"));
        Statement sub;
        sub.line = line;
        sub.args = {std::string(name)};
        open_.push_back({std::move(sub), "sub"});
        inSub_ = true;
        if (script_.subs.contains(std::string(name)) || !subNames_.insert(std::string(name)).second)
            return plat::Status::Failure(At(line, "sub " + std::string(name) + " defined twice"));
        return {};
    }

    plat::Status CloseBlock(int line)
    {
        if (open_.empty())
            return plat::Status::Failure(At(line, "'end' without 'repeat', 'while', 'if' or 'sub'"));
        for (;;) {
            Block done = std::move(open_.back());
            open_.pop_back();
            if (done.keyword == "sub") {
                script_.subs[done.statement.args[0]] = std::move(done.statement.body);
                inSub_ = false;
                return {};
            }
            Current().push_back(std::move(done.statement));
            // One end closes an if with all its elif parts.
            if (!done.elif)
                return {};
        }
    }

    // What is referred to anywhere must exist somewhere: a sub may come after its call, and a
    // variable may get its value further down, in a loop.
    void CheckNames()
    {
        for (const auto& [line, name] : calls_) {
            if (!subNames_.contains(name))
                errors_.push_back({line, At(line, "no sub named " + name)});
        }
        static constexpr const char* kSetByCommands[] = {"found", "x", "y", "w", "h"};
        for (const Use& use : uses_) {
            const bool setByCommand = std::find(std::begin(kSetByCommands), std::end(kSetByCommands), use.name) !=
                                      std::end(kSetByCommands);
            if (!declared_.contains(use.name) && !lets_.contains(use.name) && !setByCommand)
                errors_.push_back({use.line, At(use.line, use.unknown)});
        }
    }

    bool InLoop() const
    {
        return std::any_of(open_.begin(), open_.end(), [](const Block& b) { return b.keyword == "repeat" || b.keyword == "while"; });
    }

    int Depth() const
    {
        return static_cast<int>(std::count_if(open_.begin(), open_.end(), [](const Block& b) { return !b.elif; }));
    }

    std::vector<Statement>& Current()
    {
        if (open_.empty())
            return script_.body;
        return open_.back().inElse ? open_.back().statement.orElse : open_.back().statement.body;
    }

    // A block waiting for its "end".
    struct Block {
        Statement statement;
        std::string keyword;  // repeat, while, if or sub
        bool inElse = false;  // an if past its else or elif
        bool elif = false;    // an if that is an elif of the block below
        int elifs = 0;        // elif parts of the chain so far
    };
    struct Use {
        int line;
        std::string name;
        std::string unknown;
    };

    CMacroScript script_;
    std::vector<Block> open_;
    std::vector<std::pair<int, std::string>> errors_;
    std::vector<Use> uses_;
    std::vector<std::pair<int, std::string>> calls_;
    std::set<std::string> lets_;
    std::set<std::string> subNames_;
    bool inSub_ = false;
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

std::vector<std::string> CheckMacro(std::string_view text)
{
    return Parser().Check(text);
}

}  // namespace Morvane
