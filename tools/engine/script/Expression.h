#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Value.h"

namespace Morvane {

enum class Operator {
    Add, Subtract, Multiply, Divide, Remainder, Join,
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual,
    And, Or, Not, Negate,
};

// One node of a parsed expression; nodes are shared and never change once parsed, so a
// copied macro shares them.
struct ExprNode {
    enum class Kind { Literal, Variable, Template, Unary, Binary, Call } kind = Kind::Literal;
    Value literal;
    std::string name;  // the variable, the function or the template's text
    bool dollar = false;  // a variable written $name rather than name
    Operator op = Operator::Add;
    std::vector<std::shared_ptr<const ExprNode>> operands;
    int height = 1;  // the longest way down to a leaf, counting this node
};

struct Expression {
    std::shared_ptr<const ExprNode> root;

    bool Empty() const { return !root; }
};

}  // namespace Morvane
