/*
 * Turns macro text into a CMacroScript in one pass over its lines, collecting every mistake
 * instead of stopping at the first. A Parser keeps a stack of blocks that are waiting for their
 * end. Each command goes into the body or else part of the innermost open block, or into the
 * script's own body, and closing a block moves it into the block below. Sub calls and variable
 * uses are only noted while parsing; they are checked against all subs, lets and header
 * declarations once the text is done, so their order in the text does not matter. A Parser's state
 * grows with each line, so ParseMacro and CheckMacro make a new one for every call.
 */
#include "MacroScript.h"

#include <algorithm>
#include <set>

#include "CommandParser.h"
#include "LineText.h"

namespace Morvane {

namespace {

using ParseFailure = plat::Result<CMacroScript>;

// An if may have this many elif parts.
constexpr int kMaxElifs = 100;
// A check tells this many mistakes at most: enough to fix, whatever the text.
constexpr std::size_t kMaxMistakes = 100;

class Parser {
public:
    // Runs the full check first. Only a text with no mistake has its header taken and its script
    // handed over, and a failure reports the first mistake, since Check sorts mistakes by line.
    ParseFailure Parse(std::string_view text)
    {
        auto errors = Check(text);
        if (!errors.empty())
            return ParseFailure::Failure(errors.front());
        script_.header = header_.TakeHeader();
        return std::move(script_);
    }

    // Gathers mistakes as (line, text) pairs, so that the ones found after the last line (unclosed
    // blocks, unknown names) can be sorted in among them.
    std::vector<std::string> Check(std::string_view text)
    {
        if (text.size() > kMaxMacroText)
            return {"the macro is larger than 1 MiB"};
        // The UTF-8 byte order mark is dropped, so it is not read as part of the first line.
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        int line = 0;
        while (!text.empty() || line == 0) {
            ++line;
            const std::size_t end = text.find('\n');
            const std::string_view raw = text.substr(0, end);
            // Without a newline, the rest of the text is the last line and the text is used up.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (auto done = ParseLine(line, TrimBlanks(raw)); !done)
                errors_.push_back({line, done.Error()});
            if (text.empty())
                break;
        }
        // Each block still open at the end is reported at the line that opened it.
        for (const Block& block : open_)
            errors_.push_back({block.statement.line, At(block.statement.line, "'" + block.keyword + "' has no matching 'end'")});
        CheckNames();
        // The sort is stable, so mistakes on one line keep the order they were found in.
        std::stable_sort(errors_.begin(), errors_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> texts;
        for (auto& [errorLine, error] : errors_) {
            // At most kMaxMistakes are given, plus one line saying that more were left out: 150
            // mistakes give 101 texts.
            if (texts.size() == kMaxMistakes) {
                texts.push_back("more mistakes: the first " + std::to_string(kMaxMistakes) + " are shown");
                break;
            }
            texts.push_back(std::move(error));
        }
        return texts;
    }

private:
    static std::string At(int line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

    // Blank lines and '#' lines are skipped. '@' lines go to the header parser, but only before
    // the first command line, which sets seenCommand_.
    plat::Status ParseLine(int line, std::string_view text)
    {
        if (text.empty() || text.front() == '#')
            return {};
        if (text.front() == '@') {
            if (seenCommand_)
                return plat::Status::Failure(At(line, "header lines (@...) must come before the first command"));
            if (auto parsed = header_.Parse(text.substr(1)); !parsed)
                return plat::Status::Failure(At(line, parsed.Error()));
            return {};
        }
        seenCommand_ = true;
        return ParseCommand(line, text);
    }

    // The first word, lowered to ASCII, picks the command. Block words are checked here against
    // the stack of open blocks, and every other command is parsed by the free function
    // Morvane::ParseCommand.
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
            // An else belongs to the innermost open if, and only once: inElse marks an if that has
            // already passed an else or elif.
            if (open_.empty() || open_.back().keyword != "if" || open_.back().inElse)
                return fail("'else' without 'if'");
            open_.back().inElse = true;
            return {};
        }
        if (word == "sub")
            return OpenSub(line, rest);
        if (word == "elif" && (open_.empty() || open_.back().keyword != "if" || open_.back().inElse))
            return fail("'elif' without 'if'");
        // InLoop looks through all open blocks, so a break inside an if inside a repeat is
        // allowed.
        if ((word == "break" || word == "continue") && !InLoop())
            return fail("'" + word + "' outside 'repeat' and 'while'");
        if (word == "return" && !inSub_)
            return fail("'return' outside a sub");

        // Unknown names are only noted here, with the message the command parser made; CheckNames
        // decides later whether they are mistakes.
        const CommandContext context {header_.Declared(), [this, line](const std::string& name, const std::string& unknown) {
                                          uses_.push_back({line, name, unknown});
                                      }};
        auto statement = Morvane::ParseCommand(word, rest, context);
        const bool opens = word == "repeat" || word == "while" || word == "if" || word == "elif";
        if (!statement && !opens)
            return fail(statement.Error());
        // A block opener whose condition failed to parse gets a default Statement, so it can still
        // be pushed.
        Statement parsed = statement ? std::move(*statement) : Statement {};
        parsed.line = line;
        // args[0] holds the name for both let and call; both are gathered for CheckNames.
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
            // An elif becomes an if pushed on top of the one it follows, which switches to its
            // else part. When it is closed it lands in that else part, so if/elif/end ends as an
            // if whose orElse holds a single if.
            if (open_.back().elifs == kMaxElifs)
                return fail("more than " + std::to_string(kMaxElifs) + " 'elif' parts");
            open_.back().inElse = true;
            parsed.op = Op::If;
            open_.push_back({std::move(parsed), "if", false, true, open_.back().elifs + 1});
        } else {
            // Depth skips elif blocks, so a long elif chain does not use up kMaxBlockDepth.
            if (Depth() == kMaxBlockDepth)
                return fail("blocks nested deeper than " + std::to_string(kMaxBlockDepth));
            open_.push_back({std::move(parsed), word});
        }
        if (!statement)
            return fail(statement.Error());
        return {};
    }

    // Subs stand at the top level only. A name taken twice still opens its block, so its end
    // matches.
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

    // Pops the innermost block and appends its statement to the block below, or to the script's
    // body. A sub instead goes into script_.subs under its name and clears inSub_.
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
            // While the popped block was an elif, the loop goes on and also closes the if below
            // it.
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
        // Calls are checked against every sub named anywhere in the text, so a call may come
        // before its sub.
        for (const auto& [line, name] : calls_) {
            if (!subNames_.contains(name))
                errors_.push_back({line, At(line, "no sub named " + name)});
        }
        // These names count as defined without a let or a header declaration.
        static constexpr const char* kSetByCommands[] = {"found", "x", "y", "w", "h"};
        for (const Use& use : uses_) {
            const bool setByCommand = std::find(std::begin(kSetByCommands), std::end(kSetByCommands), use.name) !=
                                      std::end(kSetByCommands);
            if (!header_.Declared().contains(use.name) && !lets_.contains(use.name) && !setByCommand)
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

    // The next command goes into the body of the innermost open block, or into its else part once
    // it has passed an else or elif; with no block open it goes into the script's body.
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
    // A variable name met by a command, with its line and the message to give if the name turns
    // out to be defined nowhere.
    struct Use {
        int line;
        std::string name;
        std::string unknown;
    };

    CMacroScript script_;
    std::vector<Block> open_;
    std::vector<std::pair<int, std::string>> errors_;
    std::vector<Use> uses_;
    // (line, sub name) for each call.
    std::vector<std::pair<int, std::string>> calls_;
    std::set<std::string> lets_;
    // Every sub opened so far; the insert fails for a duplicate.
    std::set<std::string> subNames_;
    // Set while a sub is open, so that a return outside one is a mistake.
    bool inSub_ = false;
    CHeaderParser header_;
    bool seenCommand_ = false;
};

}  // namespace

plat::Result<CMacroScript> ParseMacro(std::string_view text)
{
    return Parser().Parse(text);
}

std::vector<std::string> CheckMacro(std::string_view text)
{
    return Parser().Check(text);
}

}  // namespace Morvane
