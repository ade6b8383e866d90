#include "number.h"

#include <locale.h>
#include <stdlib.h>

#include <cmath>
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

// The "C" locale, so that '.' is the decimal point whatever the process locale says.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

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
    text = trimBlanks(text);
    std::size_t at = 0;
    const auto skipDigits = [&] {
        const std::size_t start = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        return at - start;
    };
    const auto skipSign = [&] {
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            ++at;
        }
    };

    skipSign();
    std::size_t digits = skipDigits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        digits += skipDigits();
    }
    if (digits == 0) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        skipSign();
        if (skipDigits() == 0) {
            return false;
        }
    }
    return at == text.size();
}

std::optional<double> numericValue(std::string_view text) {
    if (!isNumeric(text)) {
        return std::nullopt;
    }
    const std::string number(trimBlanks(text));
    // The grammar above is a subset of what strtod reads, so all of the text is consumed.
    // Out-of-range values come back as HUGE_VAL or 0, which is what the callers expect.
    return strtod_l(number.c_str(), nullptr, cLocale());
}

WholeNumber toWholeNumber(std::string_view text, NumberWidth width) {
    const std::optional<double> value = numericValue(text);
    if (!value) {
        return {NumberStatus::NotANumber, 0};
    }
    // In the default rounding mode nearbyint takes an exact half to the even neighbour.
    const double whole = std::nearbyint(*value);
    if (whole < static_cast<double>(smallestValue(width))) {
        return {NumberStatus::BelowSmallest, 0};
    }
    if (whole > static_cast<double>(largestValue(width))) {
        return {NumberStatus::AboveLargest, 0};
    }
    return {NumberStatus::Ok, static_cast<std::int64_t>(whole)};
}

}  // namespace dunmarrow
