#pragma once

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "MacroActions.h"
#include "Value.h"

namespace Morvane {

// Whether `name` is a function taking `arguments` values; the reason when it is not.
plat::Status CheckFunction(const std::string& name, std::size_t arguments);

// The functions a macro can call: random(a, b), now(), len(text), pointer(), pixel(x, y),
// window(), clip(). Arguments were checked against CheckFunction when parsed.
class CFunctions {
public:
    // `setLocal`: pointer() also gives x and y.
    CFunctions(IMacroActions& actions, std::function<void(const std::string&, Value)> setLocal);

    plat::Result<Value> Call(const std::string& name, const std::vector<Value>& arguments);

private:
    IMacroActions& actions_;
    std::function<void(const std::string&, Value)> setLocal_;
    std::mt19937_64 random_;
};

}  // namespace Morvane
