/*
 * Keeps the table of callable functions with their exact argument counts, which CheckFunction
 * consults while parsing, and runs those functions in CFunctions::Call at run time. Call
 * dispatches on the name through a chain of comparisons. Numeric arguments are converted first,
 * screen, window and clipboard queries go to IMacroActions, and pointer() also stores x and y
 * through the setLocal callback. Every problem comes back as a failure for the interpreter to
 * report.
 */
#include "Functions.h"

#include <algorithm>
#include <chrono>


namespace Morvane {

namespace {

struct FunctionSpec {
    std::string_view name;
    std::size_t arguments;
};

// Names are matched exactly, in lower case. The parser lowercases call names, so scripts may write
// them in any case.
constexpr FunctionSpec kFunctions[] = {
    {"random", 2}, {"now", 0}, {"len", 1}, {"pointer", 0}, {"pixel", 2}, {"window", 0}, {"clip", 0},
};

}  // namespace

// "random(1)" fails with "random() takes 2 values, not 1", and "foo()" fails as an unknown
// function.
plat::Status CheckFunction(const std::string& name, std::size_t arguments)
{
    const auto* spec = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                    [&](const FunctionSpec& f) { return f.name == name; });
    if (spec == std::end(kFunctions))
        return plat::Status::Failure("unknown function " + name + "()");
    if (spec->arguments != arguments)
        return plat::Status::Failure(name + "() takes " + std::to_string(spec->arguments) + " values, not " +
                                     std::to_string(arguments));
    return {};
}

// Each CFunctions seeds its own generator once, from std::random_device.
CFunctions::CFunctions(IMacroActions& actions, std::function<void(const std::string&, Value)> setLocal)
    : actions_(actions), setLocal_(std::move(setLocal)), random_(std::random_device()())
{
}

plat::Result<Value> CFunctions::Call(const std::string& name, const std::vector<Value>& arguments)
{
    using Called = plat::Result<Value>;
    std::vector<long long> numbers;
    // Only random and pixel take numbers. A non-numeric argument fails with Number()'s own error
    // before the function runs.
    if (name == "random" || name == "pixel") {
        for (const Value& argument : arguments) {
            auto number = argument.Number();
            if (!number)
                return Called::Failure(number.Error());
            numbers.push_back(*number);
        }
    }
    if (name == "random") {
        // numbers[0] and numbers[1] are indexed without a check, relying on the two-argument count
        // enforced when parsed. Equal bounds are allowed: random(5, 5) gives 5.
        if (numbers[0] > numbers[1])
            return Called::Failure("random(" + std::to_string(numbers[0]) + ", " + std::to_string(numbers[1]) +
                                   "): the first value is larger than the second");
        // std::uniform_int_distribution includes both bounds.
        return Value(std::uniform_int_distribution<long long>(numbers[0], numbers[1])(random_));
    }
    if (name == "now") {
        // The steady clock's epoch is unspecified, so now() is useful only for measuring
        // differences, not as a time of day.
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return Value(static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count()));
    }
    if (name == "len")
        return Value(static_cast<long long>(Utf8Length(arguments[0].Text())));
    if (name == "pointer") {
        auto point = actions_.Pointer();
        if (!point)
            return Called::Failure(point.Error());
        // Besides setting the locals x and y, it returns both as one text, such as "120 45".
        setLocal_("x", Value(static_cast<long long>(point->x)));
        setLocal_("y", Value(static_cast<long long>(point->y)));
        return Value(std::to_string(point->x) + " " + std::to_string(point->y));
    }
    if (name == "pixel") {
        // Coordinates are limited to -65535..65535 before the narrowing cast to int.
        const auto inRange = [](long long v) { return v >= -65535 && v <= 65535; };
        if (!inRange(numbers[0]) || !inRange(numbers[1]))
            return Called::Failure("pixel(): a point off any screen");
        auto colour = actions_.Pixel(static_cast<int>(numbers[0]), static_cast<int>(numbers[1]));
        if (!colour)
            return Called::Failure(colour.Error());
        return Value(static_cast<long long>(*colour));
    }
    if (name == "window") {
        auto active = actions_.ActiveWindow();
        if (!active)
            return Called::Failure(active.Error());
        // No active window gives an empty text, not a failure.
        return Value(*active ? (*active)->title : std::string());
    }
    if (name == "clip") {
        auto text = actions_.Clipboard();
        if (!text)
            return Called::Failure(text.Error());
        // A clipboard over kMaxTextValue bytes fails instead of being truncated.
        if (text->size() > kMaxTextValue)
            return Called::Failure("the clipboard holds more than " + std::to_string(kMaxTextValue) + " bytes");
        return Value(std::move(*text));
    }
    // Every name that passes CheckFunction is handled above, so only an unchecked name reaches
    // this.
    return Called::Failure("unknown function " + name + "()");
}

}  // namespace Morvane
