#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Expression.h"
#include "Lexer.h"

namespace Morvane {

// Nodes deeper than this are refused, so that evaluating never runs out of stack.
constexpr int kMaxExpressionDepth = 100;

// Reads expressions from a line's tokens, one after another:
//   or  <  and  <  not  <  == != < <= > >=  <  &  <  + -  <  * / %  <  unary -  <  ( ), calls
// Words that end an expression where a command expects more (in, tolerance, timeout,
// delay) are never variables. In a list of arguments, a '-' with a blank before it and
// none after it starts the next argument: "moveby 10 -5" moves by (10, -5).
class CExpressionParser {
public:
    // Told every variable an expression reads and every function it calls, with its
    // argument count, to check them once the whole macro is known.
    struct Uses {
        std::function<void(const std::string& name)> variable;
        std::function<plat::Status(const std::string& name, std::size_t arguments)> function;
    };

    CExpressionParser(const std::vector<Token>& tokens, Uses uses) : tokens_(tokens), uses_(std::move(uses)) {}

    // `inList`: more arguments may follow, so a '-' may start the next one.
    plat::Result<Expression> Parse(bool inList = false);
    const Token& Next() const { return tokens_[position_]; }
    bool AtEnd() const { return Next().kind == TokenKind::End; }
    // Takes the next token when it is the word `name` (ignoring case).
    bool TakeWord(std::string_view name);
    bool TakeSymbol(std::string_view symbol);

private:
    using Node = std::shared_ptr<const ExprNode>;
    using Parsed = plat::Result<Node>;

    Parsed Binary(int minimumLevel, int depth);
    Parsed Unary(int depth);
    Parsed Primary(int depth);
    bool EndsArgument() const;

    const std::vector<Token>& tokens_;
    Uses uses_;
    std::size_t position_ = 0;
    bool inList_ = false;
};

// True for words that can never name a variable: and, or, not, in, tolerance, timeout, delay.
bool IsReservedWord(std::string_view word);

}  // namespace Morvane
