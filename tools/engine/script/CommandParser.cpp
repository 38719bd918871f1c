/*
 * Turns one macro command, given as its word and the rest of the line, into a Statement.
 * ParseCommand makes a CommandParser, which finds the op in kCommands; ParseArguments then reads
 * the arguments for that op as raw text (checked now only for its "$" syntax), as expressions
 * parsed from tokens, or as fixed words. Expressions that have a value without variables or
 * functions are checked against the op's range right away; the rest are left to run time. The
 * variables read are gathered in uses_ and passed to the context only when the whole line parsed,
 * so a rejected line reports none.
 */
#include "CommandParser.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "Evaluator.h"
#include "ExpressionParser.h"
#include "Functions.h"
#include "LineText.h"
#include "PluginFileName.h"
#include "TextTemplate.h"
#include "WindowMatch.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

using Parsed = plat::Result<Statement>;

// The longest name IsVarName accepts.
constexpr std::size_t kMaxNameLength = 64;

// Both bounds belong to the range: with kDelayRange, 86400000 passes and 86400001 fails.
struct Range {
    long long minimum, maximum;
};
constexpr Range kDelayRange {0, 86400000};
constexpr Range kScreenRange {0, 65535};
constexpr Range kOffsetRange {-65535, 65535};
constexpr Range kWheelRange {-1000, 1000};
constexpr Range kCountRange {0, 1000000000};
constexpr Range kToleranceRange {0, 255};
constexpr Range kColourRange {0, 0xFFFFFF};

// Answers the constant-folding of an expression: no variable and no function has a value.
class NoContext : public IEvalContext {
public:
    // A failure with an empty message tells CheckConstant "not a constant", which it lets through,
    // unlike a failure with a message.
    plat::Result<Value> Variable(const std::string&) override { return plat::Result<Value>::Failure({}); }
    plat::Result<Value> Call(const std::string&, const std::vector<Value>&) override
    {
        return plat::Result<Value>::Failure({});
    }
};

// Where `word` (lower case) first stands on its own, between blanks or at the ends; npos if nowhere.
std::size_t FindWord(std::string_view text, std::string_view word)
{
    const std::string lower = LowerAscii(text);
    const auto blank = [&](std::size_t at) { return lower[at] == ' ' || lower[at] == '\t'; };
    // The search restarts one character on, so a match inside a longer word is skipped.
    // FindWord("main in win", "in") rejects position 2 (after 'a') and returns 5.
    for (std::size_t at = lower.find(word); at != std::string::npos; at = lower.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || blank(at - 1)) && (end == lower.size() || blank(end)))
            return at;
    }
    return std::string::npos;
}

class CommandParser {
public:
    // The word is lowered so the lookup and the error messages ignore case. rest_ is a view, so
    // the caller's text must outlive the parser.
    CommandParser(std::string_view word, std::string_view rest, const CommandContext& context)
        : word_(LowerAscii(word)), rest_(rest), context_(context)
    {
    }

    Parsed Parse();

private:
    plat::Status Fail(const std::string& what) { return plat::Status::Failure(what); }

    // The arguments as tokens, parsed expression by expression.
    plat::Status Tokens(std::string_view text)
    {
        // Each call replaces the tokens and makes a new expression parser over them, so whatever
        // the previous parser had read is gone.
        auto tokens = Tokenize(text);
        if (!tokens)
            return Fail(tokens.Error());
        tokens_ = std::move(*tokens);
        parser_.emplace(tokens_, Uses());
        return {};
    }

    CExpressionParser::Uses Uses()
    {
        // The first callback records every variable an expression reads; the second leaves the
        // check of a function's name and argument count to CheckFunction.
        return {[this](const std::string& name) { pendingVariables_.push_back(name); },
                [](const std::string& name, std::size_t count) { return CheckFunction(name, count); }};
    }

    // One expression; a constant one must lie in `range` (when given).
    plat::Result<Expression> Expr(std::optional<Range> range, bool inList = true)
    {
        auto parsed = ParseExpr(range, inList);
        if (!parsed || !range)
            return parsed;
        if (auto inRange = CheckConstant(*parsed, *range); !inRange)
            return plat::Result<Expression>::Failure(inRange.Error());
        return parsed;
    }

    // The syntax of one expression, with the variables it reads.
    plat::Result<Expression> ParseExpr(std::optional<Range> range, bool inList)
    {
        // Cleared for each expression, so uses_ gets only the variables of this one.
        pendingVariables_.clear();
        auto parsed = parser_->Parse(inList);
        if (!parsed)
            return parsed;
        for (const std::string& name : pendingVariables_) {
            // A lone word where a number belongs is more likely a typing mistake than a variable.
            uses_.emplace_back(name, LoneWord(*parsed) && range ? NotInRange("'" + name + "'", *range)
                                                                : "unknown variable " + name);
        }
        return parsed;
    }

    static bool LoneWord(const Expression& expression)
    {
        return expression.root->kind == ExprNode::Kind::Variable && !expression.root->dollar;
    }

    // A constant expression must lie in the range; one with variables is checked when it runs.
    static plat::Status CheckConstant(const Expression& expression, Range range)
    {
        NoContext none;
        auto constant = Evaluate(expression, none);
        // Evaluating against NoContext fails with an empty message as soon as a variable or
        // function is reached; only a failure with a message is a mistake here.
        if (!constant && !constant.Error().empty())
            return plat::Status::Failure(constant.Error());
        if (constant) {
            const auto number = constant->AsNumber();
            // A constant that is not a number fails as well as one out of range; "delay 90000000"
            // is rejected here, with the value's text quoted.
            if (!number || *number < range.minimum || *number > range.maximum)
                return plat::Status::Failure(NotInRange("'" + constant->Text() + "'", range));
        }
        return {};
    }

    static std::string NotInRange(const std::string& what, Range range)
    {
        return what + " is not a number from " + std::to_string(range.minimum) + " to " + std::to_string(range.maximum);
    }

    plat::Status AddExpr(std::optional<Range> range, bool inList = true)
    {
        auto expr = Expr(range, inList);
        if (!expr)
            return Fail(expr.Error());
        statement_.exprs.push_back(std::move(*expr));
        return {};
    }

    plat::Status Done(const std::string& usage)
    {
        // Tokens left after the expected expressions fail the line with the command word and its
        // usage.
        if (!parser_->AtEnd())
            return Fail("'" + word_ + "' " + usage);
        return {};
    }

    // A text with "$" references, checked for its syntax now and its variables later.
    plat::Status AddText(std::string_view text)
    {
        // Substitution runs only to check the "$" syntax and to record each referenced name; every
        // name is filled with empty text and the result is dropped, while the raw text is kept in
        // args for run time.
        auto filled = Substitute(text, [this](const std::string& name) -> plat::Result<std::string> {
            uses_.emplace_back(name, "unknown variable $" + name);
            return std::string();
        });
        if (!filled)
            return Fail(filled.Error());
        statement_.args.emplace_back(text);
        return {};
    }

    plat::Status AddWindow(std::string_view text)
    {
        // A window with "$" in it is known only at run time, so only one without it is checked
        // now.
        if (text.find('$') == std::string_view::npos) {
            if (auto match = CWindowMatch::Parse(text); !match)
                return Fail(match.Error());
        }
        return AddText(TrimBlanks(text));
    }

    // "TEXT keyword EXPR": splits off the last " keyword " when one expression follows it. A
    // tail that is no expression, or a bare word, is part of the text ("delay the meeting");
    // a variable there is written with '$'.
    std::pair<std::string_view, std::optional<Expression>> TrailingExpr(std::string_view text, std::string_view keyword,
                                                                        Range range, plat::Status& status)
    {
        const std::string lower = LowerAscii(text);
        const std::string marker = " " + std::string(keyword) + " ";
        // The last " keyword " is taken: "type go delay x delay 50" gives the text "go delay x"
        // and the delay 50. A marker needs a blank before it, so a text that starts with the
        // keyword is never split there.
        const std::size_t at = lower.rfind(marker);
        if (at == std::string::npos)
            return {text, std::nullopt};
        auto tokens = Tokenize(text.substr(at + marker.size()));
        // A tail that cannot be tokenized leaves the whole text as text, with no error.
        if (!tokens)
            return {text, std::nullopt};
        tokens_ = std::move(*tokens);
        parser_.emplace(tokens_, Uses());
        // Uses recorded by a tail that is rejected are dropped again, so "type we delay the
        // meeting" reports no variable "the".
        const std::size_t usesBefore = uses_.size();
        auto expr = ParseExpr(range, false);
        if (!expr || !parser_->AtEnd() || LoneWord(*expr)) {
            uses_.resize(usesBefore);
            return {text, std::nullopt};
        }
        // A tail that is a constant out of range is the one tail case that fails the line, through
        // status.
        if (auto inRange = CheckConstant(*expr, range); !inRange) {
            status = inRange;
            return {text, std::nullopt};
        }
        return {TrimBlanks(text.substr(0, at)), std::move(*expr)};
    }

    // [in X Y W H] [tolerance T] [timeout MS], into the search slots.
    plat::Status SearchOptions(bool waits)
    {
        // Resized first so each option lands at its slot index; a slot that is not given stays a
        // default Expression.
        statement_.exprs.resize(kSearchSlots);
        const auto slot = [this](int index, Range range) -> plat::Status {
            auto expr = Expr(range);
            if (!expr)
                return Fail(expr.Error());
            statement_.exprs[index] = std::move(*expr);
            return {};
        };
        // The options must come in the order in, tolerance, timeout; one out of order is left
        // unread and Done fails.
        if (parser_->TakeWord("in")) {
            for (int index : {kSearchX, kSearchY}) {
                if (auto done = slot(index, kOffsetRange); !done)
                    return done;
            }
            for (int index : {kSearchWidth, kSearchHeight}) {
                if (auto done = slot(index, Range {1, 65535}); !done)
                    return done;
            }
        }
        if (parser_->TakeWord("tolerance")) {
            if (auto done = slot(kSearchTolerance, kToleranceRange); !done)
                return done;
        }
        // Only waiting commands take a timeout; after findcolor or findimage the word "timeout" is
        // left unread and Done fails.
        if (waits && parser_->TakeWord("timeout")) {
            if (auto done = slot(kSearchTimeout, kDelayRange); !done)
                return done;
        }
        return Done(waits ? "takes [in X Y W H] [tolerance T] [timeout MS] after what it waits for"
                          : "takes [in X Y W H] [tolerance T] after what it looks for");
    }

    plat::Status ParseArguments();

    std::string word_;
    std::string_view rest_;
    const CommandContext& context_;
    Statement statement_;
    std::vector<Token> tokens_;
    std::optional<CExpressionParser> parser_;
    std::vector<std::string> pendingVariables_;
    // Variables read, told to the context once the whole line is right.
    std::vector<std::pair<std::string, std::string>> uses_;
};

struct CommandName {
    const char* name;
    Op op;
};

// "elif" and "if" give the same op.
constexpr CommandName kCommands[] = {
    {"log", Op::Log},         {"tip", Op::Tip},             {"delay", Op::Delay},           {"beep", Op::Beep},
    {"key", Op::Key},         {"keydown", Op::KeyDown},     {"keyup", Op::KeyUp},           {"move", Op::Move},
    {"moveby", Op::MoveBy},   {"click", Op::Click},         {"wheel", Op::Wheel},           {"type", Op::Type},
    {"set", Op::Set},         {"let", Op::Let},             {"repeat", Op::Repeat},         {"while", Op::While},
    {"if", Op::If},           {"elif", Op::If},             {"break", Op::Break},           {"continue", Op::Continue},
    {"call", Op::Call},       {"return", Op::Return},       {"exit", Op::Exit},             {"findcolor", Op::FindColor},
    {"findimage", Op::FindImage}, {"waitcolor", Op::WaitColor}, {"waitimage", Op::WaitImage},
    {"waitwindow", Op::WaitWindow}, {"activate", Op::Activate}, {"windowrect", Op::WindowRect},
    {"setclip", Op::SetClip},
};

Parsed CommandParser::Parse()
{
    // word_ is already lower case, so this exact match ignores the case the user typed.
    const auto* command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                       [&](const CommandName& c) { return word_ == c.name; });
    if (command == std::end(kCommands))
        return Parsed::Failure("unknown command '" + word_ + "'");
    statement_.op = command->op;
    if (auto parsed = ParseArguments(); !parsed)
        return Parsed::Failure(parsed.Error());
    // Reached only when all the arguments parsed, so a failed line tells the context of no
    // variable.
    for (const auto& [name, unknown] : uses_)
        context_.usesVariable(name, unknown);
    return std::move(statement_);
}

plat::Status CommandParser::ParseArguments()
{
    switch (statement_.op) {
    case Op::Log:
    case Op::Tip:
    case Op::SetClip:
        return AddText(rest_);
    case Op::Beep:
    case Op::Break:
    case Op::Continue:
    case Op::Return:
    case Op::Exit:
        if (!rest_.empty())
            return Fail("'" + word_ + "' takes nothing after it");
        return {};
    case Op::Key:
    case Op::KeyDown:
    case Op::KeyUp:
        if (rest_.empty())
            return Fail("'" + word_ + "' needs a key name");
        // A key name with "$" is known only at run time, so only one without it is checked now.
        if (rest_.find('$') == std::string_view::npos) {
            if (auto hotkey = ParseHotkey(rest_); !hotkey)
                return Fail(hotkey.Error());
        }
        return AddText(rest_);
    case Op::Delay:
    case Op::Wheel:
    case Op::Repeat:
    case Op::While:
    case Op::If: {
        if (auto tokens = Tokens(rest_); !tokens)
            return tokens;
        const bool optional = statement_.op == Op::Repeat;
        // "repeat" alone is accepted with no expression; every other op here needs one.
        if (optional && parser_->AtEnd())
            return {};
        // while and if get no range, since they take a condition.
        const std::optional<Range> range = statement_.op == Op::Delay    ? std::optional(kDelayRange)
                                           : statement_.op == Op::Wheel  ? std::optional(kWheelRange)
                                           : statement_.op == Op::Repeat ? std::optional(kCountRange)
                                                                         : std::nullopt;
        if (parser_->AtEnd())
            return Fail("'" + word_ + "' needs " + (range ? "a number" : "a condition"));
        if (auto added = AddExpr(range, false); !added)
            return added;
        return Done(statement_.op == Op::Delay ? "needs one number of milliseconds"
                    : statement_.op == Op::Wheel ? "needs one number of steps"
                    : statement_.op == Op::Repeat ? "takes at most one count"
                                                  : "takes one condition");
    }
    case Op::Move:
    case Op::MoveBy: {
        const bool by = statement_.op == Op::MoveBy;
        // The window is text, not expressions: "in" is a word of the language, so the first
        // one ends the coordinates.
        const std::size_t in = by ? std::string::npos : FindWord(rest_, "in");
        if (auto tokens = Tokens(rest_.substr(0, in)); !tokens)
            return tokens;
        const std::string usage = by ? "needs DX and DY" : "needs X and Y [in WINDOW]";
        for (int i = 0; i < 2; ++i) {
            if (parser_->AtEnd())
                return Fail("'" + word_ + "' " + usage);
            // Only the screen's own coordinates cannot be negative.
            if (auto added = AddExpr(in == std::string::npos && !by ? kScreenRange : kOffsetRange); !added)
                return added;
        }
        // A usage failure returns its error, and with no "in" the success ends the command.
        if (auto done = Done(usage); !done || in == std::string::npos)
            return done;
        const std::string_view window = TrimBlanks(rest_.substr(in + 2));
        if (window.empty())
            return Fail("'move X Y in' needs a window");
        return AddWindow(window);
    }
    case Op::Click: {
        std::vector<std::string> words;
        // Splits the rest at blanks into lower-case words.
        for (std::string_view text = rest_; !text.empty();) {
            const std::size_t end = text.find_first_of(" \t");
            words.push_back(LowerAscii(text.substr(0, end)));
            text = end == std::string_view::npos ? std::string_view() : TrimBlanks(text.substr(end));
        }
        static constexpr std::string_view kButtons[] = {"left", "middle", "right"};
        static constexpr std::string_view kKinds[] = {"double", "down", "up"};
        std::string button = "left", kind = "click";
        std::size_t next = 0;
        // A button, then a kind, each optional: "click right up" gives {right, up}, "click double"
        // gives {left, double}, and "click up right" fails because "right" is left after the kind.
        if (next < words.size() && std::find(std::begin(kButtons), std::end(kButtons), words[next]) != std::end(kButtons))
            button = words[next++];
        if (next < words.size() && std::find(std::begin(kKinds), std::end(kKinds), words[next]) != std::end(kKinds))
            kind = words[next++];
        if (next != words.size())
            return Fail("'click' takes left, middle or right, then double, down or up");
        statement_.args = {button, kind};
        return {};
    }
    case Op::Type: {
        if (rest_.empty())
            return Fail("'type' needs a text");
        plat::Status status;
        auto [text, delay] = TrailingExpr(rest_, "delay", kDelayRange, status);
        if (!status)
            return status;
        // The delay slot is always pushed, empty when there is none, so it keeps a fixed place in
        // exprs.
        statement_.exprs.push_back(delay ? std::move(*delay) : Expression {});
        return AddText(text);
    }
    case Op::Set: {
        const std::size_t end = rest_.find_first_of(" \t");
        const std::string name(rest_.substr(0, end));
        // The name is the first word, and only a variable declared with @var can be set; the value
        // after it may be empty.
        if (!context_.userVars.contains(name))
            return Fail("'set' needs a variable declared with @var, not '" + name + "'");
        statement_.args = {name};
        return AddText(end == std::string_view::npos ? std::string_view() : TrimBlanks(rest_.substr(end)));
    }
    case Op::Let: {
        const std::size_t equals = rest_.find('=');
        const std::string name(TrimBlanks(rest_.substr(0, equals)));
        // Without '=' the name covers the whole rest, and the line fails here before anything else
        // reads it.
        if (equals == std::string_view::npos || !IsVarName(name) || IsReservedWord(name))
            return Fail("'let' needs NAME = VALUE (NAME: letters, digits and '_', not a word of the language)");
        if (context_.userVars.contains(name))
            return Fail(name + " is a user variable: change it with 'set'");
        statement_.args = {name};
        if (auto tokens = Tokens(rest_.substr(equals + 1)); !tokens)
            return tokens;
        if (parser_->AtEnd())
            return Fail("'let' needs a value after '='");
        if (auto added = AddExpr(std::nullopt, false); !added)
            return added;
        return Done("takes one value after '='");
    }
    case Op::Call:
        // The whole rest must be the name, so a blank or anything after the sub's name fails.
        if (!IsVarName(rest_))
            return Fail("'call' needs the name of a sub");
        statement_.args = {std::string(rest_)};
        return {};
    case Op::FindColor:
    case Op::WaitColor: {
        if (auto tokens = Tokens(rest_); !tokens)
            return tokens;
        if (parser_->AtEnd())
            return Fail("'" + word_ + "' needs a colour (0xRRGGBB)");
        // The colour is kept aside because SearchOptions resizes exprs to the search slots, and it
        // goes into kSearchColor only after that.
        auto colour = Expr(kColourRange);
        if (!colour)
            return Fail(colour.Error());
        if (auto options = SearchOptions(statement_.op == Op::WaitColor); !options)
            return options;
        statement_.exprs[kSearchColor] = std::move(*colour);
        return {};
    }
    case Op::FindImage:
    case Op::WaitImage: {
        const std::size_t end = rest_.find_first_of(" \t");
        // The file is the first word, and a name without "$" must be a file of the plug-in folder;
        // the options that follow are tokenized separately.
        const std::string_view file = rest_.substr(0, end);
        if (file.empty())
            return Fail("'" + word_ + "' needs a picture file of the plug-in folder");
        if (file.find('$') == std::string_view::npos && !IsPluginFileName(file))
            return Fail("'" + std::string(file) + "' is not a file of the plug-in folder");
        if (auto added = AddText(file); !added)
            return added;
        if (auto tokens = Tokens(end == std::string_view::npos ? std::string_view() : rest_.substr(end)); !tokens)
            return tokens;
        return SearchOptions(statement_.op == Op::WaitImage);
    }
    case Op::WaitWindow: {
        plat::Status status;
        auto [title, timeout] = TrailingExpr(rest_, "timeout", kDelayRange, status);
        if (!status)
            return status;
        // As with type, the timeout slot comes first and is empty when none was given.
        statement_.exprs.push_back(timeout ? std::move(*timeout) : Expression {});
        return AddWindow(title);
    }
    case Op::Activate:
    case Op::WindowRect:
        return AddWindow(rest_);
    }
    // Reached only for an op that has no case in the switch.
    return Fail("'" + word_ + "' cannot be parsed");
}

}  // namespace

bool IsVarName(std::string_view name)
{
    // "_x1" is a name, while "1x", an empty name and one of 65 characters are not.
    if (name.empty() || name.size() > kMaxNameLength || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

plat::Result<Statement> ParseCommand(std::string_view word, std::string_view rest, const CommandContext& context)
{
    // Every line gets its own parser, so no tokens, expressions or uses carry over between lines.
    return CommandParser(word, rest, context).Parse();
}

}  // namespace Morvane
