/*
 * Evaluates a parsed expression tree by walking it recursively. Each node kind yields a Value or a
 * failure, and the first failure met stops the walk and is passed up unchanged. Variables and
 * function calls are resolved through the IEvalContext the caller passes in, so one tree can run
 * against any context. Arithmetic works on long long with overflow checks, comparisons go through
 * Compare, and every comparison and logical result is the number 1 or 0.
 */
#include "Evaluator.h"

#include <limits>

#include "TextTemplate.h"

namespace Morvane {

namespace {

using Evaluated = plat::Result<Value>;

// Each operation reports overflow instead of wrapping: Add with a = 9223372036854775807 and b = 1
// sets overflow and fails with the range message. An operator that is not arithmetic falls to the
// default and yields 0.
Evaluated Arithmetic(Operator op, long long a, long long b)
{
    long long result = 0;
    bool overflow = false;
    switch (op) {
    case Operator::Add:
        overflow = __builtin_add_overflow(a, b, &result);
        break;
    case Operator::Subtract:
        overflow = __builtin_sub_overflow(a, b, &result);
        break;
    case Operator::Multiply:
        overflow = __builtin_mul_overflow(a, b, &result);
        break;
    case Operator::Divide:
    case Operator::Remainder:
        if (b == 0)
            return Evaluated::Failure("division by zero");
        // The one quotient that does not fit.
        overflow = b == -1 && a == std::numeric_limits<long long>::min();
        // Dividing -9223372036854775808 by -1 would give 9223372036854775808, which does not fit
        // and is undefined in C++, so that division is never performed. Otherwise C++ truncates
        // toward zero: -7 / 2 is -3 and -7 % 2 is -1.
        result = overflow ? 0 : op == Operator::Divide ? a / b : a % b;
        break;
    default:
        break;
    }
    if (overflow)
        return Evaluated::Failure("a number outside -9223372036854775808..9223372036854775807");
    return Value(result);
}

// Numbers compare as numbers; if either side is a text that is no number, both compare as texts.
long long Compare(const Value& a, const Value& b)
{
    // When both sides read as numbers, "10" and "9" compare as 10 > 9. If either does not, the
    // texts are compared byte by byte, so "10" against "9a" gives -1 because '1' sorts before '9'.
    const auto x = a.AsNumber(), y = b.AsNumber();
    if (x && y)
        return *x < *y ? -1 : *x > *y ? 1 : 0;
    // std::string::compare may return any negative or positive value, so the result is folded to
    // -1, 0 or 1.
    const int order = a.Text().compare(b.Text());
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

Evaluated Binary(Operator op, const Value& a, const Value& b)
{
    switch (op) {
    case Operator::Join: {
        std::string joined = a.Text();
        const std::string tail = b.Text();
        // The length is checked before concatenating, so a text over kMaxTextValue is never built.
        if (joined.size() + tail.size() > kMaxTextValue)
            return Evaluated::Failure("a text longer than " + std::to_string(kMaxTextValue) + " bytes");
        return Value(joined + tail);
    }
    case Operator::Equal:
        return Value(Compare(a, b) == 0 ? 1LL : 0LL);
    case Operator::NotEqual:
        return Value(Compare(a, b) != 0 ? 1LL : 0LL);
    case Operator::Less:
        return Value(Compare(a, b) < 0 ? 1LL : 0LL);
    case Operator::LessOrEqual:
        return Value(Compare(a, b) <= 0 ? 1LL : 0LL);
    case Operator::Greater:
        return Value(Compare(a, b) > 0 ? 1LL : 0LL);
    case Operator::GreaterOrEqual:
        return Value(Compare(a, b) >= 0 ? 1LL : 0LL);
    default:
        break;
    }
    // Every remaining operator is arithmetic. Both sides must convert with Number(), and when both
    // fail, the left side's error is the one reported.
    const auto x = a.Number();
    if (!x)
        return Evaluated::Failure(x.Error());
    const auto y = b.Number();
    if (!y)
        return Evaluated::Failure(y.Error());
    return Arithmetic(op, *x, *y);
}

// The recursion follows the tree's height, which the parser keeps within kMaxExpressionDepth.
Evaluated Evaluate(const ExprNode& node, IEvalContext& context)
{
    switch (node.kind) {
    case ExprNode::Kind::Literal:
        return node.literal;
    case ExprNode::Kind::Variable:
        return context.Variable(node.name);
    case ExprNode::Kind::Template: {
        // The template is filled in at run time with each variable's current text. A failed lookup
        // comes back through Substitute's result and fails the node.
        auto text = Substitute(node.name, [&](const std::string& name) -> plat::Result<std::string> {
            auto value = context.Variable(name);
            if (!value)
                return plat::Result<std::string>::Failure(value.Error());
            return value->Text();
        });
        if (!text)
            return Evaluated::Failure(text.Error());
        return Value(std::move(*text));
    }
    case ExprNode::Kind::Call: {
        std::vector<Value> arguments;
        // Arguments are evaluated left to right, and all of them before the call. The first
        // argument that fails aborts the call before the context is asked.
        for (const auto& operand : node.operands) {
            auto argument = Evaluate(*operand, context);
            if (!argument)
                return argument;
            arguments.push_back(std::move(*argument));
        }
        return context.Call(node.name, arguments);
    }
    case ExprNode::Kind::Unary: {
        auto operand = Evaluate(*node.operands[0], context);
        if (!operand)
            return operand;
        if (node.op == Operator::Not)
            return Value(operand->Truth() ? 0LL : 1LL);
        const auto number = operand->Number();
        if (!number)
            return Evaluated::Failure(number.Error());
        // Negation is computed as 0 - n, so negating -9223372036854775808 fails as an overflow
        // instead of wrapping.
        return Arithmetic(Operator::Subtract, 0, *number);
    }
    case ExprNode::Kind::Binary: {
        auto left = Evaluate(*node.operands[0], context);
        if (!left)
            return left;
        // "and" and "or" look at their right side only when the left does not decide.
        if (node.op == Operator::And || node.op == Operator::Or) {
            // For "or", a true left side gives 1 at once; for "and", a false left side gives 0 at
            // once. Otherwise the result is the right side's truth as 1 or 0, never the operand's
            // own value.
            if (left->Truth() == (node.op == Operator::Or))
                return Value(node.op == Operator::Or ? 1LL : 0LL);
            auto right = Evaluate(*node.operands[1], context);
            if (!right)
                return right;
            return Value(right->Truth() ? 1LL : 0LL);
        }
        auto right = Evaluate(*node.operands[1], context);
        if (!right)
            return right;
        return Binary(node.op, *left, *right);
    }
    }
    // Reached only for a kind outside the enum.
    return Evaluated::Failure("an expression of an unknown kind");
}

}  // namespace

// The expression must not be Empty(), because root is dereferenced without a check.
plat::Result<Value> Evaluate(const Expression& expression, IEvalContext& context)
{
    return Evaluate(*expression.root, context);
}

}  // namespace Morvane
