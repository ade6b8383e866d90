// Takes any text as what a user typed into a number field and checks the number rule, and the
// repair before saving, against the tests' own exact decimal arithmetic (decimal_reference.h):
// the whole number the editor gives must lie within one half of the text's value, an exact half
// only when it is even, and within the field's range; a number out of range must round to the
// side that is reported. The repair must put 0 in place of what is no number, and the field's
// largest value in place of exactly the numbers whose value lies above it.

#include <locale.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "decimal_reference.h"
#include "number.h"

namespace {

using dunmarrow::NumberProblem;
using dunmarrow::NumberRange;
using dunmarrow::testing::Decimal;
using dunmarrow::testing::isAbove;
using dunmarrow::testing::readDecimal;
using dunmarrow::testing::roundsAbove;
using dunmarrow::testing::roundsBelow;

// The ranges of the number fields of a character file: signed 16-bit, signed 32-bit, a byte.
constexpr NumberRange kRanges[] = {{-32768, 32767}, {-2147483648LL, 2147483647}, {0, 255}};

[[noreturn]] void fail(const char* what, std::string_view text, NumberRange range) {
    std::fprintf(stderr, "range %lld to %lld, text \"%.*s\": %s\n",
                 static_cast<long long>(range.smallest), static_cast<long long>(range.largest),
                 static_cast<int>(text.size()), text.data(), what);
    std::abort();
}

void check(std::string_view text, NumberRange range) {
    const dunmarrow::Result<std::int64_t, NumberProblem> number =
        dunmarrow::toWholeNumber(text, range);
    const std::optional<std::int64_t> repaired = dunmarrow::repairedNumber(text, range);
    const std::optional<Decimal> value = readDecimal(text);
    if ((!number.ok() && number.error() == NumberProblem::NotANumber) != !value.has_value()) {
        fail("the number rule disagrees with the forms of a number", text, range);
    }
    if (!value) {
        if (repaired != std::optional<std::int64_t>(0)) {
            fail("the repair leaves a text that is no number", text, range);
        }
        return;
    }
    const bool above = isAbove(*value, range.largest);
    if (repaired != (above ? std::optional<std::int64_t>(range.largest) : std::nullopt)) {
        fail("the repair disagrees with the value as written", text, range);
    }
    if (number.ok()) {
        if (number.value() < range.smallest || number.value() > range.largest) {
            fail("the whole number lies outside the range", text, range);
        }
        if (roundsAbove(*value, number.value()) || roundsBelow(*value, number.value())) {
            fail("the whole number is not the value rounded", text, range);
        }
        return;
    }
    switch (number.error()) {
        case NumberProblem::BelowSmallest:
            if (!roundsBelow(*value, range.smallest)) {
                fail("a value that fits was reported below the smallest", text, range);
            }
            break;
        case NumberProblem::AboveLargest:
            if (!roundsAbove(*value, range.largest)) {
                fail("a value that fits was reported above the largest", text, range);
            }
            if (!above) {
                fail("a value too large is left by the repair", text, range);
            }
            break;
        case NumberProblem::NotANumber:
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
    for (const NumberRange range : kRanges) {
        check(text, range);
    }
    return 0;
}
