#pragma once

#include <optional>
#include <string>
#include <variant>

#include "plat/sys/Result.h"

namespace Morvane {

// The longest text a macro can make, by joining, filling in variables or typing.
constexpr std::size_t kMaxTextValue = 1 << 20;
// What the variables of one run may hold together.
constexpr std::size_t kMaxVariableBytes = 16 << 20;

// What an expression gives: an integer or a text. A text that spells an integer (user
// variables are texts) serves wherever a number is needed.
class Value {
public:
    Value() : value_(0LL) {}
    Value(long long number) : value_(number) {}
    Value(std::string text) : value_(std::move(text)) {}
    Value(const char* text) : value_(std::string(text)) {}

    std::string Text() const;
    // The text for a message: its first 40 bytes and "..." when longer, cut between characters.
    std::string Shown() const;
    // The bytes the value holds: a text's length, 8 for a number.
    std::size_t Size() const;
    // The number, or the text read as a decimal integer; nullopt for any other text.
    std::optional<long long> AsNumber() const;
    // The number, or why the value is not one: "'abc' is not a number".
    plat::Result<long long> Number() const;
    // Numbers are true unless 0; texts that are numbers likewise, other texts unless empty.
    bool Truth() const;

    friend bool operator==(const Value&, const Value&) = default;

private:
    std::variant<long long, std::string> value_;
};

// Characters, not bytes: "你好" is 2 long.
std::size_t Utf8Length(std::string_view text);

// "42", "-7" and nothing else: no blanks, no sign without digits, no "+".
std::optional<long long> ParseDecimal(std::string_view text);

}  // namespace Morvane
