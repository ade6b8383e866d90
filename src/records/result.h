#pragma once

#include <type_traits>
#include <utility>
#include <variant>

namespace dunmarrow {

// The value of a step that has none to give, only success.
struct Done {
    constexpr bool operator==(const Done&) const = default;
};

// What a step gives: its value, or the error that says what failed and where.
template <typename Value, typename Error>
class [[nodiscard]] Result {
public:
    Result(Value value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return std::holds_alternative<Value>(state_); }
    const Value& value() const { return std::get<Value>(state_); }
    const Error& error() const { return std::get<Error>(state_); }

    // After a step that succeeded, the next step's result; after one that failed, its error,
    // and the next step is not taken.
    template <typename Next>
        requires std::is_same_v<Value, Done>
    auto andThen(Next next) const -> decltype(next()) {
        if (!ok()) {
            return error();
        }
        return next();
    }

private:
    std::variant<Value, Error> state_;
};

}  // namespace dunmarrow
