#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "number.h"

namespace dunmarrow {
namespace {

struct NumberCase {
    std::string text;
    NumberRange width;
    std::optional<NumberProblem> problem;  // nothing: the value is stored
    std::int64_t value = 0;                // checked when status is Ok
};

// The text with blanks and bytes outside printable ASCII spelled out, long texts cut short.
void PrintTo(const NumberCase& c, std::ostream* out) {
    *out << '"';
    for (const char ch : c.text.substr(0, 24)) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte > ' ' && byte < 0x7F) {
            *out << ch;
        } else {
            *out << "\\x" << std::hex << static_cast<int>(byte) << std::dec;
        }
    }
    *out << (c.text.size() > 24 ? "...\"" : "\"");
}

const std::string kFourHundredDigits = "1" + std::string(399, '7');

constexpr std::optional<NumberProblem> Ok;
constexpr auto Not = NumberProblem::NotANumber;
constexpr auto Below = NumberProblem::BelowSmallest;
constexpr auto Above = NumberProblem::AboveLargest;
// What each width of a number field in a character file holds.
constexpr NumberRange I16{-32768, 32767};
constexpr NumberRange I32{-2147483648LL, 2147483647};
constexpr NumberRange Byte{0, 255};

const NumberCase kNumberCases[] = {
    // Rounding: to the nearest, an exact half to the even neighbour.
    {"12.5", I16, Ok, 12},
    {"13.5", I16, Ok, 14},
    {"2.5", I16, Ok, 2},
    {"3.5", I16, Ok, 4},
    {"-2.5", I16, Ok, -2},
    {"-3.5", I16, Ok, -4},
    {"0.5", I16, Ok, 0},
    {"-0.5", I16, Ok, 0},
    {"2.51", I16, Ok, 3},
    {"-2.49", I16, Ok, -2},
    {"1.5", I16, Ok, 2},
    {"2.5e0", I16, Ok, 2},
    // A hair's breadth from a half, closer than a double can tell: the digits as typed decide.
    {"2.50000000000000000001", I16, Ok, 3},
    {"2.49999999999999999999", I16, Ok, 2},
    {"-2.50000000000000000001", I16, Ok, -3},
    {"-2.49999999999999999999", I16, Ok, -2},
    {"1.49999999999999999999", I16, Ok, 1},
    {"1.50000000000000000001", I16, Ok, 2},
    {"-1.49999999999999999999", I16, Ok, -1},
    {"0.50000000000000000001", I16, Ok, 1},
    {"0.49999999999999999999", I16, Ok, 0},
    {"-0.50000000000000000001", I16, Ok, -1},
    {"2.5" + std::string(400, '0') + "1", I16, Ok, 3},
    {"2.4" + std::string(400, '9'), I16, Ok, 2},
    {"3.5" + std::string(400, '0'), I16, Ok, 4},
    {"-4.5" + std::string(400, '0'), I16, Ok, -4},
    // The point moved by the exponent, across the digits and beyond them.
    {"0.000000000000000000000000000025e29", I16, Ok, 2},
    {"0.000000000000000000000000000035e29", I16, Ok, 4},
    {"250000000000000000000001e-23", I16, Ok, 3},
    {"5e-1", I16, Ok, 0},
    {"5.000000000000000000001e-1", I16, Ok, 1},
    {"0.0250e2", I16, Ok, 2},
    {"0.0350e2", I16, Ok, 4},
    {"3e4", I16, Ok, 30000},
    {"2.5e-0", I16, Ok, 2},
    {"1" + std::string(400, '0') + "e-398", I16, Ok, 100},
    {"0." + std::string(400, '0') + "7e401", I16, Ok, 7},
    {std::string(400, '0') + "7", I16, Ok, 7},
    // The limits, after rounding.
    {"32767", I16, Ok, 32767},
    {"32767.4", I16, Ok, 32767},
    {"32767.49999999999999999999", I16, Ok, 32767},
    {"32767.5", I16, Above},
    {"32766.5", I16, Ok, 32766},
    {"32768", I16, Above},
    {"-32768", I16, Ok, -32768},
    {"-32768.5", I16, Ok, -32768},
    {"-32768.50000000000000000001", I16, Below},
    {"-32768.6", I16, Below},
    {"-40000", I16, Below},
    {"40000", I16, Above},
    {"2147483647", I32, Ok, 2147483647},
    {"-2147483648", I32, Ok, -2147483648LL},
    {"2147483647.49999999999999999999", I32, Ok, 2147483647},
    {"2147483647.5", I32, Above},
    {"2147483646.5", I32, Ok, 2147483646},
    {"-2147483648.5", I32, Ok, -2147483648LL},
    {"-2147483648.50000000000000000001", I32, Below},
    {"-2147483647.5", I32, Ok, -2147483648LL},
    {"2147483648", I32, Above},
    {"-2147483649", I32, Below},
    {"3000000000", I32, Above},
    {"1e10", I32, Above},
    {"-1e10", I32, Below},
    {"255", Byte, Ok, 255},
    {"256", Byte, Above},
    {"-1", Byte, Below},
    {"-0.4", Byte, Ok, 0},
    {"-0.5", Byte, Ok, 0},
    {"-0.50000000000000000001", Byte, Below},
    {"255.49999999999999999999", Byte, Ok, 255},
    {"255.5", Byte, Above},
    {"254.5", Byte, Ok, 254},
    // Spellings the rule accepts.
    {"1E+2", I16, Ok, 100},
    {"1e2", I16, Ok, 100},
    {"25e-1", I16, Ok, 2},
    {" 7 ", I16, Ok, 7},
    {"+5", I16, Ok, 5},
    {"\t-6", I16, Ok, -6},
    {"-6\t ", I16, Ok, -6},
    {".5", I16, Ok, 0},
    {"5.", I16, Ok, 5},
    {"007", I16, Ok, 7},
    {"1e-999", I32, Ok, 0},
    {"0e999999999999999999999", I32, Ok, 0},
    {"0.000e-999999999999999999999", I32, Ok, 0},
    // Far out of range without overflowing anything.
    {kFourHundredDigits, I32, Above},
    {"-" + kFourHundredDigits, I32, Below},
    {kFourHundredDigits + "e-390", I32, Ok, 1777777778},
    {kFourHundredDigits + "e-389", I32, Above},
    {"1e999", I16, Above},
    {"-1e999", Byte, Below},
    {"1e999999", I32, Above},
    {"-1e999999", I32, Below},
    {"1e-999999", I32, Ok, 0},
    {"-1e-999999", I32, Ok, 0},
    {"9e99999999999999999999999999", I32, Above},
    {"-9e99999999999999999999999999", I16, Below},
    {"9e-99999999999999999999999999", I32, Ok, 0},
    {kFourHundredDigits + "e-99999999999999999999999999", I32, Ok, 0},
    {"0." + std::string(400, '0') + "1e99999999999999999999999999", Byte, Above},
    {"2147483648e0", I32, Above},
    {"21474836475e-1", I32, Above},
    {"-21474836485e-1", I32, Ok, -2147483648LL},
    {"0." + std::string(400, '0') + "1", I16, Ok, 0},
    // Not numbers.
    {"", I16, Not},
    {"   ", I16, Not},
    {"abc", I16, Not},
    {"inf", I16, Not},
    {"-inf", I16, Not},
    {"nan", I16, Not},
    {"Infinity", I32, Not},
    {"0x10", I16, Not},
    {"&H10", I16, Not},
    {"1,000", I16, Not},
    {"2,5", I16, Not},
    {"$5", I16, Not},
    {"5%", I16, Not},
    {"1e", I16, Not},
    {"1e+", I16, Not},
    {"e5", I16, Not},
    {".", I16, Not},
    {"+", I16, Not},
    {"-.", I16, Not},
    {".e1", I16, Not},
    {"1.2.3", I16, Not},
    {"5 5", I16, Not},
    {"--5", I16, Not},
    {"+-5", I16, Not},
    {"1d5", I16, Not},
    {"1\n", I16, Not},
    {"\xD9\xA1\xD9\xA2", I16, Not},  // Arabic-Indic one, two
    {"\xEF\xBC\x95", I16, Not},      // fullwidth five
    {std::string("5\0", 2), I16, Not},
};

class NumberRuleTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberRuleTest, RoundsHalfToEvenAndChecksTheWidth) {
    const NumberCase& c = GetParam();
    const Result<std::int64_t, NumberProblem> number = toWholeNumber(c.text, c.width);
    if (c.problem) {
        ASSERT_FALSE(number.ok()) << number.value();
        EXPECT_EQ(number.error(), *c.problem);
    } else {
        ASSERT_TRUE(number.ok()) << static_cast<int>(number.error());
        EXPECT_EQ(number.value(), c.value);
    }
    // The repair reads the text the same way: only what is no number becomes 0.
    EXPECT_EQ(repairedNumber(c.text, c.width) == std::optional<std::int64_t>(0),
              c.problem == NumberProblem::NotANumber);
}

// A readable name from the text, cut short, with the case's place to keep it unique.
std::string caseName(const ::testing::TestParamInfo<NumberCase>& info) {
    std::string name;
    for (const char c : info.param.text.substr(0, 16)) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += c;
        } else if (c == '.') {
            name += "p";
        } else if (c == '-') {
            name += "m";
        } else {
            name += "_";
        }
    }
    return std::to_string(info.index) + "_" + name;
}

INSTANTIATE_TEST_SUITE_P(records, NumberRuleTest, ::testing::ValuesIn(kNumberCases), caseName);

// The repair before saving puts the field's largest value in place of a number whose value as
// written lies above it; the largest value itself, however written, stays as typed. Then the
// number rule stores it. Whatever the rule finds too large must be replaced, or the save would
// refuse a field the repair was meant to fix.
struct RepairCase {
    std::string text;
    NumberRange width;
    std::string repaired;  // the text after the repair
    std::int64_t stored;
};

void PrintTo(const RepairCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

const RepairCase kRepairCases[] = {
    {"32767.5", I16, "32767", 32767},
    {"32767.50000000000000000001", I16, "32767", 32767},
    {"32767.49999999999999999999", I16, "32767", 32767},
    {"32767.4", I16, "32767", 32767},
    {"32767.00000000000000000001", I16, "32767", 32767},  // no double tells it from 32767
    {"3.2767e4", I16, "3.2767e4", 32767},
    {"32767.000", I16, "32767.000", 32767},
    {"-32768.5", I16, "-32768.5", -32768},
    {"2147483647.5", I32, "2147483647", 2147483647},
    {"2147483647.49999999999999999999", I32, "2147483647", 2147483647},
    {"2147483647.0000001", I32, "2147483647", 2147483647},  // no double tells it from the limit
    {"1e999999", I32, "2147483647", 2147483647},
    {"9" + std::string(400, '9'), I16, "32767", 32767},
};

class RepairThenRuleTest : public ::testing::TestWithParam<RepairCase> {};

TEST_P(RepairThenRuleTest, StoresWhatTheRepairLeaves) {
    const RepairCase& c = GetParam();
    const std::optional<std::int64_t> repair = repairedNumber(c.text, c.width);
    const std::string repaired = repair ? std::to_string(*repair) : c.text;
    EXPECT_EQ(repaired, c.repaired);

    const Result<std::int64_t, NumberProblem> number = toWholeNumber(repaired, c.width);
    ASSERT_TRUE(number.ok()) << static_cast<int>(number.error());
    EXPECT_EQ(number.value(), c.stored);
}

INSTANTIATE_TEST_SUITE_P(records, RepairThenRuleTest, ::testing::ValuesIn(kRepairCases));

TEST(records_NumberRule, UsesAPointWhateverTheProcessLocale) {
    const char* const commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            chosen = name;
            break;
        }
    }
    if (chosen == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    const std::optional<std::int64_t> pointRepair = repairedNumber("32767.5", I16);
    const Result<std::int64_t, NumberProblem> whole = toWholeNumber("3.5", I16);
    const Result<std::int64_t, NumberProblem> comma = toWholeNumber("2,5", I16);
    std::setlocale(LC_NUMERIC, previous.c_str());

    EXPECT_EQ(pointRepair, std::optional<std::int64_t>(32767)) << chosen;
    ASSERT_TRUE(whole.ok()) << chosen;
    EXPECT_EQ(whole.value(), 4) << chosen;
    ASSERT_FALSE(comma.ok()) << chosen;
    EXPECT_EQ(comma.error(), NumberProblem::NotANumber) << chosen;
}

}  // namespace
}  // namespace dunmarrow
