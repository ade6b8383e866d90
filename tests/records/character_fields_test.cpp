// The values each member of a character can hold: those of the field the file keeps it in, so
// that the window refuses exactly what the file cannot store.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "character_fields.h"
#include "field_facts.h"

namespace dunmarrow::testing {
namespace {

struct MemberCase {
    const char* label;
    FieldMember member;
    const FieldFact* fact;
};

void PrintTo(const MemberCase& c, std::ostream* out) {
    *out << c.label;
}

// The name, every number, and the first and last slot of the items and of the uses counts.
std::vector<MemberCase> memberCases() {
    return {
        {"Name", &Character::name, &fieldFact(Field::Name)},
        {"Experience", &Character::experience, &fieldFact(Field::Experience)},
        {"Gold", &Character::gold, &fieldFact(Field::Gold)},
        {"HitPointsMax", &Character::hitPointsMax, &fieldFact(Field::HitPointsMax)},
        {"HitPointsCurrent", &Character::hitPointsCurrent, &fieldFact(Field::HitPointsCurrent)},
        {"SpellPointsMax", &Character::spellPointsMax, &fieldFact(Field::SpellPointsMax)},
        {"SpellPointsCurrent", &Character::spellPointsCurrent,
         &fieldFact(Field::SpellPointsCurrent)},
        {"FirstItem", itemSlot(0), &itemFact(1)},
        {"LastItem", itemSlot(7), &itemFact(8)},
        {"FirstUses", usesSlot(0), &usesFact(1)},
        {"LastUses", usesSlot(7), &usesFact(8)},
    };
}

class MemberRangeTest : public ::testing::TestWithParam<MemberCase> {};

TEST_P(MemberRangeTest, IsTheRangeOfItsField) {
    const MemberCase& c = GetParam();
    EXPECT_EQ(rangeOf(c.member), (NumberRange{c.fact->smallest, c.fact->largest}));
}

INSTANTIATE_TEST_SUITE_P(records, MemberRangeTest, ::testing::ValuesIn(memberCases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace dunmarrow::testing
