// Takes any text as what a user typed into a number field and checks the number rule against
// exact decimal arithmetic of its own: the text is read here into its significant digits and the
// place of its point, and compared digit by digit with the half-way points around the whole
// number the editor gives. That number must lie within one half of the text's value, an exact
// half only when it is even, and within the field's range; a number out of range must round to
// the side that is reported. A number too large for a field must also read as a double above
// the field's largest value, which is what the repair before saving compares.

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "number.h"

namespace {

using dunmarrow::NumberStatus;
using dunmarrow::NumberWidth;

[[noreturn]] void fail(const char* what, std::string_view text, NumberWidth width) {
    std::fprintf(stderr, "width %d, text \"%.*s\": %s\n", static_cast<int>(width),
                 static_cast<int>(text.size()), text.data(), what);
    std::abort();
}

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
std::optional<Decimal> readDecimal(std::string_view text) {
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
int compare(const Decimal& a, const Decimal& b) {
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
Decimal half(std::int64_t halves) {
    const std::int64_t size = halves < 0 ? -halves : halves;
    const std::string text =
        (halves < 0 ? "-" : "") + std::to_string(size / 2) + (size % 2 != 0 ? ".5" : "");
    return *readDecimal(text);
}

bool even(std::int64_t n) {
    return n % 2 == 0;
}

// Whether the value rounds (to the nearest, an exact half to the even neighbour) above n.
bool roundsAbove(const Decimal& value, std::int64_t n) {
    const int c = compare(value, half(2 * n + 1));
    return c > 0 || (c == 0 && even(n + 1));
}

// Whether the value rounds below n.
bool roundsBelow(const Decimal& value, std::int64_t n) {
    const int c = compare(value, half(2 * n - 1));
    return c < 0 || (c == 0 && even(n - 1));
}

void check(std::string_view text, NumberWidth width) {
    const dunmarrow::WholeNumber number = dunmarrow::toWholeNumber(text, width);
    const std::optional<Decimal> value = readDecimal(text);
    if (dunmarrow::isNumeric(text) != value.has_value()) {
        fail("the numeric test disagrees with the forms of a number", text, width);
    }
    if ((number.status == NumberStatus::NotANumber) != !value.has_value()) {
        fail("the number rule disagrees with the forms of a number", text, width);
    }
    if (!value) {
        return;
    }
    const std::int64_t smallest = dunmarrow::smallestValue(width);
    const std::int64_t largest = dunmarrow::largestValue(width);
    switch (number.status) {
        case NumberStatus::Ok:
            if (number.value < smallest || number.value > largest) {
                fail("the whole number lies outside the range", text, width);
            }
            if (roundsAbove(*value, number.value) || roundsBelow(*value, number.value)) {
                fail("the whole number is not the value rounded", text, width);
            }
            break;
        case NumberStatus::BelowSmallest:
            if (!roundsBelow(*value, smallest)) {
                fail("a value that fits was reported below the smallest", text, width);
            }
            break;
        case NumberStatus::AboveLargest: {
            if (!roundsAbove(*value, largest)) {
                fail("a value that fits was reported above the largest", text, width);
            }
            const std::optional<double> read = dunmarrow::numericValue(text);
            if (!read || !(*read > static_cast<double>(largest))) {
                fail("a value too large does not read above the largest", text, width);
            }
            break;
        }
        case NumberStatus::NotANumber:
            break;
    }

    // The double the repair compares: the whole text must be read, whatever the locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string copy(text);
    char* end = nullptr;
    const double read = strtod_l(copy.c_str(), &end, cLocale);
    const auto used = static_cast<std::size_t>(end - copy.c_str());
    if (text.find_first_not_of(" \t", used) != std::string_view::npos) {
        fail("strtod does not read the whole text", text, width);
    }
    const std::optional<double> numericValue = dunmarrow::numericValue(text);
    if (!numericValue || *numericValue != read) {
        fail("the value differs from what strtod reads", text, width);
    }
}

}  // namespace

// A locale whose decimal point is a comma, where one is installed: the number rule must not
// follow it.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "C.UTF-8"}) {
        if (setlocale(LC_ALL, name) != nullptr) {
            break;
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const NumberWidth width : {NumberWidth::Int16, NumberWidth::Int32, NumberWidth::Byte}) {
        check(text, width);
    }
    return 0;
}
