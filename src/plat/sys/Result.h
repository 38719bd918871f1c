#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace plat {

// A value or the reason it could not be had. Used where no result code is fixed.
template <typename T>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::move(value)) {}
    static Result Failure(std::string reason) { return Result(ErrorText{std::move(reason)}); }

    explicit operator bool() const { return std::holds_alternative<T>(state_); }
    T& operator*() { return std::get<T>(state_); }
    const T& operator*() const { return std::get<T>(state_); }
    T* operator->() { return &std::get<T>(state_); }
    const T* operator->() const { return &std::get<T>(state_); }
    const std::string& Error() const { return std::get<ErrorText>(state_).text; }

private:
    struct ErrorText {
        std::string text;
    };
    explicit Result(ErrorText error) : state_(std::move(error)) {}
    std::variant<T, ErrorText> state_;
};

// A success or the reason for a failure.
class [[nodiscard]] Status {
public:
    Status() = default;
    static Status Failure(std::string reason) { return Status(std::move(reason)); }

    explicit operator bool() const { return !reason_; }
    const std::string& Error() const { return *reason_; }

private:
    explicit Status(std::string reason) : reason_(std::move(reason)) {}
    std::optional<std::string> reason_;
};

}  // namespace plat
