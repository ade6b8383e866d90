#pragma once

#include <cstddef>

#include "character.h"
#include "record_builder.h"

// The character the tests load, show and save when any will do, as the record builder writes
// it into a file, and as the codec and the form hold it.

namespace dunmarrow::testing {

// Every field holds a value of its own; the items hold code 0 and the highest, 127, and the uses
// counts are 10 to 17.
inline RecordContent sampleContent() {
    return {.name = "Sir Eric",
            .hitPointsMax = 120,
            .hitPointsCurrent = 87,
            .spellPointsCurrent = 14,
            .spellPointsMax = 30,
            .experience = 123456,
            .gold = -7,
            .items = {1, 8, 12, 0, 127, 5, 100, 3},
            .uses = {10, 11, 12, 13, 14, 15, 16, 17}};
}

// The character that the content gives; what it leaves out is 0, or an empty name.
inline Character characterOf(const RecordContent& content) {
    Character character;
    character.name = content.name.value_or("");
    character.hitPointsMax = content.hitPointsMax.value_or(0);
    character.hitPointsCurrent = content.hitPointsCurrent.value_or(0);
    character.spellPointsCurrent = content.spellPointsCurrent.value_or(0);
    character.spellPointsMax = content.spellPointsMax.value_or(0);
    character.experience = content.experience.value_or(0);
    character.gold = content.gold.value_or(0);
    for (std::size_t slot = 0; slot < character.items.size(); ++slot) {
        character.items[slot] = content.items[slot].value_or(0);
        character.uses[slot] = content.uses[slot].value_or(0);
    }
    return character;
}

}  // namespace dunmarrow::testing
