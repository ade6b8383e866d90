// The number rule on the texts users type into number fields, next to the C library reading the
// same texts as doubles and rounding them (strtod_l and nearbyint, with no numeric test and no
// range check), which is the least a rule over doubles could cost.

#include <locale.h>
#include <stdlib.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "character_fields.h"
#include "number.h"

namespace {

// The range of gold, a signed 32-bit field, the widest there is.
constexpr dunmarrow::NumberRange kSigned32 = dunmarrow::rangeOf(&dunmarrow::Character::gold);

// Ordinary texts: whole numbers of every field's size, fractions, a sign, an exponent, blanks.
const std::vector<std::string>& ordinaryTexts() {
    static const std::vector<std::string> texts = {
        "0",    "7",    "42",   "120",        "-5",          "32767",  "-32768",
        "255",  "12.5", "13.5", "2147483647", "-2147483648", "123456", "99.9",
        " 30 ", "+8",   "1e3",  "3.2767e4",   "0.5",         "1000000"};
    return texts;
}

// Long texts: near-halves with many digits, and far exponents.
const std::vector<std::string>& longTexts() {
    static const std::vector<std::string> texts = {"2.50000000000000000001",
                                                   "-1.49999999999999999999",
                                                   "32767.49999999999999999999",
                                                   "0.000000000000000000000000000025e29",
                                                   "1e999999",
                                                   "-1e-999999",
                                                   "1" + std::string(200, '0'),
                                                   "0." + std::string(200, '0') + "1"};
    return texts;
}

const std::vector<std::string>& textsOf(const benchmark::State& state) {
    return state.range(0) == 0 ? ordinaryTexts() : longTexts();
}

void BM_NumberRule(benchmark::State& state) {
    const auto& texts = textsOf(state);
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(dunmarrow::toWholeNumber(text, kSigned32));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

void BM_NumberRuleBaseline(benchmark::State& state) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    const auto& texts = textsOf(state);
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(std::nearbyint(strtod_l(text.c_str(), nullptr, cLocale)));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

// 0: ordinary texts, 1: long ones.
BENCHMARK(BM_NumberRule)->Arg(0)->Arg(1);
BENCHMARK(BM_NumberRuleBaseline)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
