#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace dunmarrow {

// The widths a number field can have in a character file.
enum class NumberWidth { Int16, Int32, Byte };

std::int64_t smallestValue(NumberWidth width);
std::int64_t largestValue(NumberWidth width);

// The numeric test: optional blanks, an optional sign, decimal digits with an optional
// fraction ('.' whatever the locale) and an optional exponent, optional blanks. Empty and
// blank texts, hexadecimal, digit grouping, currency signs, "inf" and "nan" are not numbers.
bool isNumeric(std::string_view text);

// The value of a numeric text as a double (as strtod reads it in the C locale); nothing when
// the text is not numeric. Very long digit strings give a huge value or an infinity. For
// comparing with a limit; the number rule below does not go through it.
std::optional<double> numericValue(std::string_view text);

enum class NumberStatus { Ok, NotANumber, BelowSmallest, AboveLargest };

struct WholeNumber {
    NumberStatus status = NumberStatus::NotANumber;
    std::int64_t value = 0;  // meaningful only when status is Ok
};

// The number rule: the decimal value of the numeric text, exactly as written, rounded to the
// nearest whole number, an exact half to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2,
// 2.50000000000000000001 -> 3), then checked against the width. No binary fraction comes in
// between, and a far exponent (1e999999) costs no more than a near one.
WholeNumber toWholeNumber(std::string_view text, NumberWidth width);

}  // namespace dunmarrow
