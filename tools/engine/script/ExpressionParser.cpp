/*
 * Turns a line's tokens into a shared, immutable ExprNode tree by precedence climbing. Binary
 * handles the infix operators of kBinaryOperators, Unary handles a leading '-' or "not", and
 * Primary handles literals, variables, templates, calls and parentheses. The three recurse into
 * one another while advancing position_ over the caller's token vector, and parsing stops at the
 * first token that cannot continue, so the caller can read the rest of the line with Next,
 * TakeWord and TakeSymbol. Each variable and function met is reported through the Uses callbacks
 * as it is parsed.
 */
#include "ExpressionParser.h"

#include <algorithm>

#include "TextTemplate.h"
#include "plat/sys/Text.h"

namespace Morvane {

namespace {

// One row of the operator table. Binary matches a token's text against `text`, ignoring case.
struct BinaryOperator {
    std::string_view text;
    Operator op;
    int level;  // from 0, the loosest binding, to 5, the tightest
};

// "and" and "or" are words, the rest symbols.
constexpr BinaryOperator kBinaryOperators[] = {
    {"or", Operator::Or, 0},          {"and", Operator::And, 1},
    {"==", Operator::Equal, 2},       {"!=", Operator::NotEqual, 2},      {"<", Operator::Less, 2},
    {"<=", Operator::LessOrEqual, 2}, {">", Operator::Greater, 2},        {">=", Operator::GreaterOrEqual, 2},
    {"&", Operator::Join, 3},         {"+", Operator::Add, 4},            {"-", Operator::Subtract, 4},
    {"*", Operator::Multiply, 5},     {"/", Operator::Divide, 5},         {"%", Operator::Remainder, 5},
};
// What "not" applies to: a comparison and what binds tighter.
constexpr int kComparisonLevel = 2;

// Names a token for error messages. Variables get their '$' back, a text token is called only "a
// text", and other tokens are quoted as written.
std::string Describe(const Token& token)
{
    switch (token.kind) {
    case TokenKind::End:
        return "the end of the line";
    case TokenKind::Text:
        return "a text";
    case TokenKind::Variable:
        return "'$" + token.text + "'";
    case TokenKind::Template:
        return "'" + token.text + "'";
    default:
        return "'" + token.text + "'";
    }
}

// A node's height is one more than its tallest operand. A Binary over a leaf (height 1) and a
// Unary over a leaf (height 2) gets 3, and leaves keep the default 1.
std::shared_ptr<const ExprNode> MakeNode(ExprNode node)
{
    for (const auto& operand : node.operands)
        node.height = std::max(node.height, operand->height + 1);
    return std::make_shared<const ExprNode>(std::move(node));
}

}  // namespace

// The match ignores case, so "NOT" and "Timeout" are reserved too. Primary refuses these words as
// values.
bool IsReservedWord(std::string_view word)
{
    static constexpr std::string_view kWords[] = {"and", "or", "not", "in", "tolerance", "timeout", "delay"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](std::string_view reserved) { return plat::EqualsIgnoringAsciiCase(word, reserved); });
}

// Only a Name token can match, so a text token that reads "not" is never taken as the word.
bool CExpressionParser::TakeWord(std::string_view name)
{
    if (Next().kind != TokenKind::Name || !plat::EqualsIgnoringAsciiCase(Next().text, name))
        return false;
    ++position_;
    return true;
}

bool CExpressionParser::TakeSymbol(std::string_view symbol)
{
    if (Next().kind != TokenKind::Symbol || Next().text != symbol)
        return false;
    ++position_;
    return true;
}

// Starting at level 0 reads a whole expression, "or" included. Parse does not require the end of
// the line, so a second call continues from wherever the first stopped.
plat::Result<Expression> CExpressionParser::Parse(bool inList)
{
    inList_ = inList;
    auto node = Binary(0, 0);
    if (!node)
        return plat::Result<Expression>::Failure(node.Error());
    return Expression {std::move(*node)};
}

bool CExpressionParser::EndsArgument() const
{
    const Token& token = Next();
    // In "moveby 10 -5" the '-' has a blank before it and none after, so it starts a new argument.
    // "10 - 5" and "10-5" still subtract.
    return inList_ && token.kind == TokenKind::Symbol && token.text == "-" && token.spaceBefore && !token.spaceAfter;
}

// Precedence climbing: one call per operator of a looser level than the one before, so
// that a parenthesis costs three calls, not one per level.
CExpressionParser::Parsed CExpressionParser::Binary(int minimumLevel, int depth)
{
    auto left = Unary(depth);
    if (!left)
        return left;
    for (;;) {
        const Token& token = Next();
        // The argument split applies only at depth 0, so inside parentheses or a call's arguments
        // "(10 -5)" subtracts.
        if ((token.kind != TokenKind::Symbol && token.kind != TokenKind::Name) || (depth == 0 && EndsArgument()))
            return left;
        const auto* found = std::find_if(std::begin(kBinaryOperators), std::end(kBinaryOperators),
                                         [&](const BinaryOperator& entry) {
                                             return plat::EqualsIgnoringAsciiCase(entry.text, token.text);
                                         });
        // An unknown symbol or name, such as ',' or ')' or a command word, ends the expression
        // without an error. An operator looser than minimumLevel is left for an outer call. In "1
        // + 2 * 3", the right side of '+' is read at level 5 and takes "2 * 3". In "1 - 2 - 3",
        // the second '-' (level 4) stops the level-5 call, so the result is (1 - 2) - 3.
        if (found == std::end(kBinaryOperators) || found->level < minimumLevel)
            return left;
        ++position_;
        // Asking for one level tighter on the right is what makes operators of the same level
        // group to the left.
        auto right = Binary(found->level + 1, depth);
        if (!right)
            return right;
        ExprNode node;
        node.kind = ExprNode::Kind::Binary;
        node.op = found->op;
        node.operands = {std::move(*left), std::move(*right)};
        left = MakeNode(std::move(node));
        // A chain of the same operator grows one level taller with each operator, so a run of 100
        // '+' signs is refused here.
        if ((*left)->height > kMaxExpressionDepth)
            return Parsed::Failure("an expression deeper than " + std::to_string(kMaxExpressionDepth) + " steps");
    }
}

CExpressionParser::Parsed CExpressionParser::Unary(int depth)
{
    // Depth counts nested parentheses, call arguments and prefix operators. It is checked before
    // recursing, which bounds the stack even for chains such as "- - - 1" that Binary's height
    // check never sees.
    if (depth > kMaxExpressionDepth)
        return Parsed::Failure("an expression deeper than " + std::to_string(kMaxExpressionDepth) + " steps");
    Operator op;
    // A '-' at the start of an operand is always negation, whatever the spacing around it.
    if (TakeSymbol("-"))
        op = Operator::Negate;
    else if (TakeWord("not"))
        op = Operator::Not;
    else
        return Primary(depth);
    // "not" binds looser than comparisons: "not a == b" is "not (a == b)".
    auto operand = op == Operator::Not ? Binary(kComparisonLevel, depth + 1) : Unary(depth + 1);
    if (!operand)
        return operand;
    ExprNode node;
    node.kind = ExprNode::Kind::Unary;
    node.op = op;
    node.operands = {std::move(*operand)};
    return MakeNode(std::move(node));
}

CExpressionParser::Parsed CExpressionParser::Primary(int depth)
{
    const Token token = Next();
    ExprNode node;
    switch (token.kind) {
    case TokenKind::Number:
        node.literal = token.number;
        ++position_;
        return MakeNode(std::move(node));
    case TokenKind::Text:
        node.literal = token.text;
        ++position_;
        return MakeNode(std::move(node));
    case TokenKind::Variable:
        node.kind = ExprNode::Kind::Variable;
        node.name = token.text;
        // Marks the $name form. A bare name below produces the same node kind without this flag.
        node.dollar = true;
        ++position_;
        if (uses_.variable)
            uses_.variable(node.name);
        return MakeNode(std::move(node));
    case TokenKind::Template: {
        node.kind = ExprNode::Kind::Template;
        node.name = token.text;
        ++position_;
        // The template is substituted here with empty texts only to report each name it reads and
        // to surface its errors now. The filled text is discarded, and the node keeps the raw
        // template for run time.
        auto filled = Substitute(node.name, [this](const std::string& name) -> plat::Result<std::string> {
            if (uses_.variable)
                uses_.variable(name);
            return std::string();
        });
        if (!filled)
            return Parsed::Failure(filled.Error());
        return MakeNode(std::move(node));
    }
    case TokenKind::Name:
        // A reserved word breaks out to "expected a value", as in "let a = and".
        if (IsReservedWord(token.text))
            break;
        ++position_;
        // A name without '(' after it is a bare variable, and its case is kept.
        if (!TakeSymbol("(")) {
            node.kind = ExprNode::Kind::Variable;
            node.name = token.text;
            if (uses_.variable)
                uses_.variable(node.name);
            return MakeNode(std::move(node));
        }
        node.kind = ExprNode::Kind::Call;
        // Function names are lowercased, so RANDOM(1, 2) is checked and called as "random".
        std::transform(token.text.begin(), token.text.end(), std::back_inserter(node.name), plat::AsciiLower);
        // An empty list, as in "now()", leaves operands empty.
        if (!TakeSymbol(")")) {
            do {
                // Each argument is parsed from level 0 one level deeper, so ',' and ')' end it and
                // the blank-before-'-' split no longer applies.
                auto argument = Binary(0, depth + 1);
                if (!argument)
                    return argument;
                node.operands.push_back(std::move(*argument));
            } while (TakeSymbol(","));
            if (!TakeSymbol(")"))
                return Parsed::Failure("expected ')' after the arguments of " + node.name + "(), found " +
                                       Describe(Next()));
        }
        // The name and argument count are checked only once the closing ')' has been read, and a
        // refusal fails the parse.
        if (uses_.function) {
            if (auto known = uses_.function(node.name, node.operands.size()); !known)
                return Parsed::Failure(known.Error());
        }
        return MakeNode(std::move(node));
    case TokenKind::Symbol:
        if (token.text != "(")
            break;
        ++position_;
        {
            auto inner = Binary(0, depth + 1);
            if (!inner)
                return inner;
            if (!TakeSymbol(")"))
                return Parsed::Failure("expected ')', found " + Describe(Next()));
            // Parentheses add no node of their own: the inner node is returned as is, so they
            // count toward depth but not toward height.
            return inner;
        }
    case TokenKind::End:
        break;
    }
    return Parsed::Failure("expected a value, found " + Describe(token));
}

}  // namespace Morvane
