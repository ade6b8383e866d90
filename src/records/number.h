#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "result.h"

namespace dunmarrow {

// The values a number field can hold; character_fields.h gives them for each member of the
// character.
struct NumberRange {
    std::int64_t smallest;
    std::int64_t largest;

    constexpr bool operator==(const NumberRange&) const = default;
};

// A number text: optional blanks, an optional sign, decimal digits with an optional fraction
// ('.' whatever the locale) and an optional exponent, optional blanks. Empty and blank texts,
// hexadecimal, digit grouping, currency signs, "inf" and "nan" are not numbers.

// Why a text cannot be stored in a number field.
enum class NumberProblem { NotANumber, BelowSmallest, AboveLargest };

// The number rule: the decimal value of the number text, exactly as written, rounded to the
// nearest whole number, an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2,
// 2.50000000000000000001 -> 3), then checked against the range. No binary fraction comes in
// between, and a far exponent (1e999999) costs no more than a near one. The whole number the
// text stands for, or why it cannot be stored.
Result<std::int64_t, NumberProblem> toWholeNumber(std::string_view text, NumberRange range);

// The repair before a save, read the same way: 0 in place of a text that is not a number, the
// largest value in place of a number whose value as written lies above it (32767.4 in a 16-bit
// field); nothing when the text can stay as it is. A number below the smallest value stays, for
// the rule to refuse.
std::optional<std::int64_t> repairedNumber(std::string_view text, NumberRange range);

}  // namespace dunmarrow
