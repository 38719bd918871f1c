#pragma once

#include <string>
#include <vector>

#include "Expression.h"

namespace Morvane {

// Where an expression's variables and functions come from.
class IEvalContext {
public:
    virtual ~IEvalContext() = default;
    virtual plat::Result<Value> Variable(const std::string& name) = 0;
    virtual plat::Result<Value> Call(const std::string& name, const std::vector<Value>& arguments) = 0;
};

// Errors say what went wrong ("division by zero", "'abc' is not a number"); the caller adds
// the line.
plat::Result<Value> Evaluate(const Expression& expression, IEvalContext& context);

}  // namespace Morvane
