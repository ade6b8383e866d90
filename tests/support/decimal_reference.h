#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Exact decimal arithmetic of the tests' own, to hold the number rule and the repair before a
// save against: a number text is read into its significant digits and the place of its point,
// and compared digit by digit, so that no binary fraction comes in between.

namespace dunmarrow::testing {

// A decimal number: 0.DIGITS times ten to the power of scale, negated when negative. The
// digits have no leading and no trailing zero; zero has none and is never negative.
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t scale = 0;
};

// Reads the forms a number field takes: blanks or tabs around an optional sign, digits with an
// optional point and fraction (at least one digit in all), an optional exponent with a sign and
// at least one digit. Nothing for anything else.
inline std::optional<Decimal> readDecimal(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin])) {
        ++begin;
    }
    while (end > begin && blank(text[end - 1])) {
        --end;
    }

    Decimal number;
    std::size_t i = begin;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        number.negative = text[i] == '-';
        ++i;
    }
    std::string all;          // every mantissa digit, the point left out
    std::int64_t before = 0;  // how many of them stand before the point
    bool point = false;
    for (; i < end; ++i) {
        if (digit(text[i])) {
            all += text[i];
            before += point ? 0 : 1;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (all.empty()) {
        return std::nullopt;
    }
    std::int64_t exponent = 0;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == '-' || text[i] == '+')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        if (i == end || !digit(text[i])) {
            return std::nullopt;
        }
        // Held at a trillion: inputs are far shorter, so the value is then far out either way.
        for (; i < end && digit(text[i]); ++i) {
            exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000'000);
        }
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (i != end) {
        return std::nullopt;
    }

    const std::size_t first = all.find_first_not_of('0');
    if (first == std::string::npos) {
        return Decimal{};  // zero, whatever its sign
    }
    const std::size_t last = all.find_last_not_of('0');
    number.digits = all.substr(first, last - first + 1);
    number.scale = before - static_cast<std::int64_t>(first) + exponent;
    return number;
}

// -1, 0 or 1 as a is less than, equal to or greater than b.
inline int compare(const Decimal& a, const Decimal& b) {
    const auto sign = [](const Decimal& d) { return d.digits.empty() ? 0 : d.negative ? -1 : 1; };
    if (sign(a) != sign(b)) {
        return sign(a) < sign(b) ? -1 : 1;
    }
    int magnitude = 0;
    if (a.scale != b.scale) {
        magnitude = a.scale < b.scale ? -1 : 1;
    } else {
        const int digits = a.digits.compare(b.digits);
        magnitude = (digits > 0) - (digits < 0);
    }
    return sign(a) < 0 ? -magnitude : magnitude;
}

// halves / 2 as a decimal.
inline Decimal half(std::int64_t halves) {
    const std::int64_t size = halves < 0 ? -halves : halves;
    const std::string text =
        (halves < 0 ? "-" : "") + std::to_string(size / 2) + (size % 2 != 0 ? ".5" : "");
    return *readDecimal(text);
}

// Whether the value rounds (to the nearest, an exact half to the even neighbour) above n.
inline bool roundsAbove(const Decimal& value, std::int64_t n) {
    const int c = compare(value, half(2 * n + 1));
    return c > 0 || (c == 0 && (n + 1) % 2 == 0);
}

// Whether the value rounds below n.
inline bool roundsBelow(const Decimal& value, std::int64_t n) {
    const int c = compare(value, half(2 * n - 1));
    return c < 0 || (c == 0 && (n - 1) % 2 == 0);
}

// Whether the value, as written, lies above n.
inline bool isAbove(const Decimal& value, std::int64_t n) {
    return compare(value, half(2 * n)) > 0;
}

// The whole number nearest the value, an exact half to the even one, when it lies within
// smallest and largest; nothing otherwise.
inline std::optional<std::int64_t> nearestWhole(const Decimal& value, std::int64_t smallest,
                                                std::int64_t largest) {
    if (roundsBelow(value, smallest) || roundsAbove(value, largest)) {
        return std::nullopt;
    }
    // Within the range: the whole part is at most 19 digits, and one of the two neighbours
    // around it is the nearest.
    std::int64_t whole = 0;
    for (std::int64_t place = 0; place < value.scale; ++place) {
        const auto index = static_cast<std::size_t>(place);
        whole = whole * 10 + (index < value.digits.size() ? value.digits[index] - '0' : 0);
    }
    whole = value.negative ? -whole : whole;
    for (const std::int64_t candidate : {whole - 1, whole, whole + 1}) {
        if (!roundsAbove(value, candidate) && !roundsBelow(value, candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace dunmarrow::testing
