#include "number.h"

#include <locale.h>
#include <stdlib.h>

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

// Takes a text apart by the numeric test (see isNumeric); nothing when it is not numeric.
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

// A whole part this large fits no width, so counting stops there.
constexpr std::int64_t kBeyondAnyWidth = std::int64_t{1} << 40;

struct RoundedMagnitude {
    std::int64_t magnitude = 0;  // meaningful only when not beyondAnyWidth
    bool beyondAnyWidth = false;
};

// The size of the number, without its sign, rounded to the nearest whole number, an exact half
// to the even neighbour. Works on the decimal digits as written, so nothing is lost to a binary
// fraction on the way, and takes no longer for a far exponent.
RoundedMagnitude roundHalfToEven(const DecimalText& number) {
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

    RoundedMagnitude rounded;
    // The whole part: the digits before the point...
    for (std::int64_t index = 0; index < std::min(point, count); ++index) {
        rounded.magnitude = rounded.magnitude * 10 + digitAt(index);
        if (rounded.magnitude >= kBeyondAnyWidth) {
            return {0, true};
        }
    }
    // ...followed by a zero for each place the point lies beyond the last digit.
    if (rounded.magnitude != 0) {
        for (std::int64_t zeros = point - count; zeros > 0; --zeros) {
            rounded.magnitude *= 10;
            if (rounded.magnitude >= kBeyondAnyWidth) {
                return {0, true};
            }
        }
    }
    // A point before the first digit leaves less than a tenth; one after the last, no fraction.
    if (point < 0 || point >= count) {
        return rounded;
    }
    const int firstDropped = digitAt(point);
    bool moreAfterIt = false;
    for (std::int64_t index = point + 1; index < count && !moreAfterIt; ++index) {
        moreAfterIt = digitAt(index) != 0;
    }
    if (firstDropped > 5 || (firstDropped == 5 && (moreAfterIt || rounded.magnitude % 2 != 0))) {
        ++rounded.magnitude;
    }
    return rounded;
}

// The "C" locale, so that '.' is the decimal point whatever the process locale says.
#ifdef _WIN32
_locale_t cLocale() {
    static const _locale_t locale = _create_locale(LC_ALL, "C");
    return locale;
}
#else
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}
#endif

}  // namespace

std::int64_t smallestValue(NumberWidth width) {
    switch (width) {
        case NumberWidth::Int16:
            return -32768;
        case NumberWidth::Int32:
            return -2147483648LL;
        case NumberWidth::Byte:
            return 0;
    }
    return 0;
}

std::int64_t largestValue(NumberWidth width) {
    switch (width) {
        case NumberWidth::Int16:
            return 32767;
        case NumberWidth::Int32:
            return 2147483647;
        case NumberWidth::Byte:
            return 255;
    }
    return 0;
}

bool isNumeric(std::string_view text) {
    return splitNumber(text).has_value();
}

std::optional<double> numericValue(std::string_view text) {
    if (!isNumeric(text)) {
        return std::nullopt;
    }
    const std::string number(trimBlanks(text));
    // The grammar above is a subset of what strtod reads, so all of the text is consumed.
    // Out-of-range values come back as HUGE_VAL or 0, which is what the callers expect.
#ifdef _WIN32
    return _strtod_l(number.c_str(), nullptr, cLocale());
#else
    return strtod_l(number.c_str(), nullptr, cLocale());
#endif
}

WholeNumber toWholeNumber(std::string_view text, NumberWidth width) {
    const std::optional<DecimalText> number = splitNumber(text);
    if (!number) {
        return {NumberStatus::NotANumber, 0};
    }
    const RoundedMagnitude rounded = roundHalfToEven(*number);
    if (rounded.beyondAnyWidth) {
        return {number->negative ? NumberStatus::BelowSmallest : NumberStatus::AboveLargest, 0};
    }
    const std::int64_t value = number->negative ? -rounded.magnitude : rounded.magnitude;
    if (value < smallestValue(width)) {
        return {NumberStatus::BelowSmallest, 0};
    }
    if (value > largestValue(width)) {
        return {NumberStatus::AboveLargest, 0};
    }
    return {NumberStatus::Ok, value};
}

}  // namespace dunmarrow
