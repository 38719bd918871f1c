/*
 * Cuts one macro line's arguments into tokens in a single left-to-right pass. Tokenize skips
 * blanks and marks on each token whether blanks sit before and after it, then picks the token kind
 * from the character at the cursor, with WordRun finding runs where "$" references join words.
 * Numbers are decimal or 0x hex and must fit a long long. Texts translate the \n and \t escapes,
 * and symbols are tried two characters first. The first error stops the pass, and a successful
 * pass always ends with an End token at the end of the line.
 */
#include "Lexer.h"

#include <cctype>
#include <charconv>

#include <limits>

#include "TextTemplate.h"

namespace Morvane {

namespace {

using Failure = plat::Result<std::vector<Token>>;

bool IsWordChar(char c)
{
    // The cast keeps chars above 127 from reaching isalnum as negative values, which it does not
    // accept.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Where a run of word characters and "$" references that starts at `begin` ends, and
// whether it holds a reference: "${base}00" is one value, as when arguments were texts.
std::pair<std::size_t, bool> WordRun(std::string_view text, std::size_t begin)
{
    std::size_t end = begin;
    bool reference = false;
    // Example: at "${base}00 x" the reference moves end past "}", the two digits follow, and the
    // blank stops the run. A "$" that ReadVarReference rejects ends the run here instead of
    // failing.
    while (end < text.size()) {
        if (text[end] == '$') {
            auto read = ReadVarReference(text, end);
            if (!read)
                break;
            end = read->end;
            reference = true;
        } else if (IsWordChar(text[end])) {
            ++end;
        } else {
            break;
        }
    }
    return {end, reference};
}

}  // namespace

plat::Result<std::vector<Token>> Tokenize(std::string_view text)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    // Starts true so the first token counts as having a space before it.
    bool blank = true;
    while (true) {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
            blank = true;
        }
        // The blanks just skipped are what follows the previous token.
        if (!tokens.empty())
            tokens.back().spaceAfter = blank;
        Token token;
        token.begin = i;
        token.spaceBefore = blank;
        blank = false;
        if (i == text.size()) {
            token.end = i;
            tokens.push_back(std::move(token));
            return tokens;
        }
        const char c = text[i];
        const auto [runEnd, hasReference] = WordRun(text, i);
        // A run that is exactly one reference, such as "${name}", becomes a Variable. A run with
        // more in it, such as "${base}00" or "a$b", becomes a Template.
        const bool lone = c == '$' && ReadVarReference(text, i) && ReadVarReference(text, i)->end == runEnd;
        if (hasReference && !lone) {
            token.kind = TokenKind::Template;
            token.text = text.substr(i, runEnd - i);
            i = runEnd;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            std::size_t end = i;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            const std::string_view word = text.substr(i, end - i);
            // Example: "0xFF" parses "FF" in base 16 to 255. "0x" alone is too short for hex and
            // fails as decimal, and so does "12ab", because from_chars stops before the end.
            const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
            const std::string_view digits = hex ? word.substr(2) : word;
            unsigned long long value = 0;
            auto [ptr, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
            if (error != std::errc() || ptr != digits.data() + digits.size() ||
                value > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                return Failure::Failure("'" + std::string(word) + "' is not a number");
            token.kind = TokenKind::Number;
            token.number = static_cast<long long>(value);
            token.text = word;
            i = end;
        } else if (IsWordChar(c)) {
            std::size_t end = i;
            while (end < text.size() && IsWordChar(text[end]))
                ++end;
            token.kind = TokenKind::Name;
            token.text = text.substr(i, end - i);
            i = end;
        } else if (c == '$') {
            auto reference = ReadVarReference(text, i);
            if (!reference)
                return Failure::Failure(reference.Error());
            token.kind = TokenKind::Variable;
            token.text = std::move(reference->name);
            i = reference->end;
        } else if (c == '"') {
            token.kind = TokenKind::Text;
            ++i;
            for (;; ++i) {
                if (i == text.size())
                    return Failure::Failure("a text without its closing '\"'");
                if (text[i] == '"')
                    break;
                // Only \n and \t are translated, and any other escaped character, such as a quote
                // or a backslash, is kept as itself. A backslash as the last character is kept,
                // and the text then fails as unclosed.
                if (text[i] == '\\' && i + 1 < text.size()) {
                    const char escaped = text[++i];
                    token.text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
                } else {
                    token.text += text[i];
                }
            }
            ++i;
        } else {
            static constexpr std::string_view kPairs[] = {"==", "!=", "<=", ">="};
            static constexpr std::string_view kSingles = "+-*/%&()<>,";
            token.kind = TokenKind::Symbol;
            // The two-character symbols are tried first so that "<=" is not read as "<" followed
            // by an unexpected "=".
            for (std::string_view pair : kPairs) {
                if (text.substr(i, 2) == pair)
                    token.text = pair;
            }
            if (token.text.empty() && kSingles.find(c) != std::string_view::npos)
                token.text = std::string(1, c);
            if (token.text.empty())
                return Failure::Failure("unexpected '" + std::string(1, c) + "'");
            i += token.text.size();
        }
        token.end = i;
        tokens.push_back(std::move(token));
    }
}

}  // namespace Morvane
