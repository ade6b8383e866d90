// Takes any text as what a user typed into a number field and checks the number rule against
// the C library: a text that the editor takes for a number is read by strtod in the C locale
// without leaving anything but blanks, its value rounded (an exact half to the even neighbour)
// is the whole number the editor gives, and that number lies in the field's range; a number out
// of range is reported on the right side.

#include <locale.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// Rounds to the nearest whole number, an exact half to the even one; written out with floor
// so as not to lean on the rounding mode the editor relies on.
double roundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double below = std::floor(value);
    const double fraction = value - below;  // inexact only just below 0, where both give 0
    if (fraction > 0.5) {
        return below + 1;
    }
    if (fraction < 0.5) {
        return below;
    }
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

void check(std::string_view text, NumberWidth width) {
    const dunmarrow::WholeNumber number = dunmarrow::toWholeNumber(text, width);
    const bool numeric = dunmarrow::isNumeric(text);
    if (number.status == NumberStatus::NotANumber) {
        if (numeric) {
            fail("a numeric text was taken for no number", text, width);
        }
        return;
    }
    if (!numeric) {
        fail("a text that is no number gave a number", text, width);
    }

    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string copy(text);
    char* end = nullptr;
    const double read = strtod_l(copy.c_str(), &end, cLocale);
    const auto used = static_cast<std::size_t>(end - copy.c_str());
    if (text.find_first_not_of(" \t", used) != std::string_view::npos) {
        fail("strtod does not read the whole text", text, width);
    }
    const auto numericValue = dunmarrow::numericValue(text);
    if (!numericValue || *numericValue != read) {
        fail("the value differs from what strtod reads", text, width);
    }

    const double whole = roundHalfEven(read);
    const auto smallest = static_cast<double>(dunmarrow::smallestValue(width));
    const auto largest = static_cast<double>(dunmarrow::largestValue(width));
    switch (number.status) {
        case NumberStatus::Ok:
            if (number.value < dunmarrow::smallestValue(width) ||
                number.value > dunmarrow::largestValue(width)) {
                fail("the whole number lies outside the range", text, width);
            }
            if (static_cast<double>(number.value) != whole) {
                fail("the whole number is not the rounded value", text, width);
            }
            break;
        case NumberStatus::BelowSmallest:
            if (!(whole < smallest)) {
                fail("a value that fits was reported below the smallest", text, width);
            }
            break;
        case NumberStatus::AboveLargest:
            if (!(whole > largest)) {
                fail("a value that fits was reported above the largest", text, width);
            }
            break;
        case NumberStatus::NotANumber:
            break;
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
