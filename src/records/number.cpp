#include "number.h"

#include <algorithm>
#include <string>

namespace dunmarrow {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}  // ASCII only, whatever the locale

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// An exponent is held at this size. With fewer digits than that in the text, a value with a
// non-zero digit and an exponent this large lies far beyond every width, and one with an
// exponent this small far below one half.
constexpr std::int64_t kExponentLimit = 100'000'000'000'000'000;

// A numeric text taken apart. Its value is the integer and fraction digits read as one decimal
// number with the point between them, moved by the exponent, and negated when negative.
struct DecimalText {
    bool negative = false;
    std::string_view integerDigits;
    std::string_view fractionDigits;
    std::int64_t exponent = 0;  // within +-kExponentLimit
};

// Takes a text apart by the form of a number text (see number.h); nothing when it is not one.
std::optional<DecimalText> splitNumber(std::string_view text) {
    text = trimBlanks(text);
    std::size_t at = 0;
    const auto takeDigits = [&] {
        const std::size_t start = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        return text.substr(start, at - start);
    };
    const auto takeMinus = [&] {  // an optional sign; true for a minus
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            return text[at++] == '-';
        }
        return false;
    };

    DecimalText number;
    number.negative = takeMinus();
    number.integerDigits = takeDigits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        number.fractionDigits = takeDigits();
    }
    if (number.integerDigits.empty() && number.fractionDigits.empty()) {
        return std::nullopt;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negativeExponent = takeMinus();
        const std::string_view digits = takeDigits();
        if (digits.empty()) {
            return std::nullopt;
        }
        for (const char digit : digits) {
            number.exponent = std::min(number.exponent * 10 + (digit - '0'), kExponentLimit);
        }
        if (negativeExponent) {
            number.exponent = -number.exponent;
        }
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return number;
}

// A whole part this large fits no range, so counting stops there.
constexpr std::int64_t kBeyondAnyRange = std::int64_t{1} << 40;

// The size of a number, without its sign, as its whole part and what the digits after the point
// say about the rest.
struct Magnitude {
    std::int64_t whole = 0;       // meaningful only when not beyondAnyRange
    bool beyondAnyRange = false;  // the whole part is too large for any range
    int firstDropped = 0;         // the first digit after the point
    bool moreAfterIt = false;     // whether a digit after that one is not 0

    bool hasFraction() const { return firstDropped != 0 || moreAfterIt; }

    // The whole number nearest, an exact half to the even neighbour.
    std::int64_t rounded() const {
        const bool up = firstDropped > 5 || (firstDropped == 5 && (moreAfterIt || whole % 2 != 0));
        return up ? whole + 1 : whole;
    }
};

// Works on the decimal digits as written, so nothing is lost to a binary fraction on the way,
// and takes no longer for a far exponent.
Magnitude magnitudeOf(const DecimalText& number) {
    const auto integerCount = static_cast<std::int64_t>(number.integerDigits.size());
    const auto count = integerCount + static_cast<std::int64_t>(number.fractionDigits.size());
    const auto digitAt = [&](std::int64_t index) {
        const char digit =
            index < integerCount
                ? number.integerDigits[static_cast<std::size_t>(index)]
                : number.fractionDigits[static_cast<std::size_t>(index - integerCount)];
        return digit - '0';
    };
    // The decimal point, moved by the exponent, lies before the digit at this index.
    const std::int64_t point = integerCount + number.exponent;

    Magnitude size;
    // The whole part: the digits before the point...
    for (std::int64_t index = 0; index < std::min(point, count); ++index) {
        size.whole = size.whole * 10 + digitAt(index);
        if (size.whole >= kBeyondAnyRange) {
            return {0, true};
        }
    }
    // ...followed by a zero for each place the point lies beyond the last digit.
    if (size.whole != 0) {
        for (std::int64_t zeros = point - count; zeros > 0; --zeros) {
            size.whole *= 10;
            if (size.whole >= kBeyondAnyRange) {
                return {0, true};
            }
        }
    }
    // A point before the first digit leaves less than a tenth; one after the last, no fraction.
    std::int64_t index = std::max<std::int64_t>(point, 0);
    if (point >= 0 && point < count) {
        size.firstDropped = digitAt(point);
        ++index;
    }
    for (; index < count && !size.moreAfterIt; ++index) {
        size.moreAfterIt = digitAt(index) != 0;
    }
    return size;
}

}  // namespace

Result<std::int64_t, NumberProblem> toWholeNumber(std::string_view text, NumberRange range) {
    const std::optional<DecimalText> number = splitNumber(text);
    if (!number) {
        return NumberProblem::NotANumber;
    }
    const Magnitude size = magnitudeOf(*number);
    if (size.beyondAnyRange) {
        return number->negative ? NumberProblem::BelowSmallest : NumberProblem::AboveLargest;
    }
    const std::int64_t value = number->negative ? -size.rounded() : size.rounded();
    if (value < range.smallest) {
        return NumberProblem::BelowSmallest;
    }
    if (value > range.largest) {
        return NumberProblem::AboveLargest;
    }
    return value;
}

std::optional<std::int64_t> repairedNumber(std::string_view text, NumberRange range) {
    const std::optional<DecimalText> number = splitNumber(text);
    if (!number) {
        return 0;
    }
    if (number->negative) {
        return std::nullopt;  // no negative number lies above a largest value, which is positive
    }
    const Magnitude size = magnitudeOf(*number);
    const bool above = size.beyondAnyRange || size.whole > range.largest ||
                       (size.whole == range.largest && size.hasFraction());
    return above ? std::optional<std::int64_t>(range.largest) : std::nullopt;
}

}  // namespace dunmarrow
