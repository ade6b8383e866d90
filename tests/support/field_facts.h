#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format_facts.h"

// The fields of a character, as the file keeps them and as the window and the tests' tools name
// them: one list for every test, probe and tool that walks the fields.

namespace dunmarrow::testing {

// The fields of the window's left column, in its order, which is also theirs in fieldFacts().
enum class Field {
    Name,
    Experience,
    Gold,
    HitPointsMax,
    HitPointsCurrent,
    SpellPointsMax,
    SpellPointsCurrent
};

// What a field holds.
enum class Holds { Name, Number, ItemCode, Uses };

struct FieldFact {
    using Offset = std::size_t GameFormat::*;  // a member of GameFormat that holds an offset

    std::string key;     // what write_character calls it: "gold", "hp-max", "item3", "uses3"
    std::string widget;  // the object name of the window's control that shows it
    Holds holds;
    int slot;               // item codes and uses counts: 1 to 8; 0 for the others
    std::size_t width;      // its bytes in the file (game 2's byte after an item code aside)
    std::int64_t smallest;  // the values those bytes hold; 0 and 0 for the name
    std::int64_t largest;
    Offset offsetOf;  // the name and the numbers

    // Where a file of the game keeps it; nothing for a uses count of game 1.
    std::optional<std::size_t> offset(const GameFormat& format) const {
        switch (holds) {
            case Holds::Name:
            case Holds::Number:
                return format.*offsetOf;
            case Holds::ItemCode:
                return format.item(slot - 1);
            case Holds::Uses:
                return format.firstUses ? std::optional(format.uses(slot - 1)) : std::nullopt;
        }
        return std::nullopt;
    }
};

// Every field: the name, the six numbers as the left column shows them, the eight item codes,
// the eight uses counts.
inline const std::vector<FieldFact>& fieldFacts() {
    static const std::vector<FieldFact> facts = [] {
        constexpr std::int64_t kInt16Smallest = -32768;
        constexpr std::int64_t kInt16Largest = 32767;
        constexpr std::int64_t kInt32Smallest = -2147483648LL;
        constexpr std::int64_t kInt32Largest = 2147483647;
        const auto number = [&](const char* key, const char* widget, std::size_t width,
                                FieldFact::Offset offset) {
            const bool wide = width == kMoneyBytes;
            return FieldFact{key,
                             widget,
                             Holds::Number,
                             0,
                             width,
                             wide ? kInt32Smallest : kInt16Smallest,
                             wide ? kInt32Largest : kInt16Largest,
                             offset};
        };
        std::vector<FieldFact> list{
            {"name", "txtName", Holds::Name, 0, kNameFieldBytes, 0, 0, &GameFormat::nameOffset},
            number("experience", "txtExperience", kMoneyBytes, &GameFormat::experience),
            number("gold", "txtGold", kMoneyBytes, &GameFormat::gold),
            number("hp-max", "txtHitPointsMax", kPointsBytes, &GameFormat::hitPointsMax),
            number("hp-current", "txtHitPointsCurrent", kPointsBytes,
                   &GameFormat::hitPointsCurrent),
            number("sp-max", "txtSpellPointsMax", kPointsBytes, &GameFormat::spellPointsMax),
            number("sp-current", "txtSpellPointsCurrent", kPointsBytes,
                   &GameFormat::spellPointsCurrent),
        };
        for (int slot = 1; slot <= kItemSlots; ++slot) {
            const std::string n = std::to_string(slot);
            list.push_back({"item" + n, "cboItem" + n, Holds::ItemCode, slot, 1, 0, 255, nullptr});
        }
        for (int slot = 1; slot <= kItemSlots; ++slot) {
            const std::string n = std::to_string(slot);
            list.push_back(
                {"uses" + n, "txtItem" + n + "Extra", Holds::Uses, slot, 1, 0, 255, nullptr});
        }
        return list;
    }();
    return facts;
}

inline const FieldFact& fieldFact(Field field) {
    return fieldFacts()[static_cast<std::size_t>(field)];
}

// Slot 1 to 8.
inline const FieldFact& itemFact(int slot) {
    return fieldFacts()[static_cast<std::size_t>(6 + slot)];
}
inline const FieldFact& usesFact(int slot) {
    return fieldFacts()[static_cast<std::size_t>(6 + kItemSlots + slot)];
}

// The field write_character calls so; nothing for a name of no field.
inline const FieldFact* fieldFactByKey(std::string_view key) {
    for (const FieldFact& fact : fieldFacts()) {
        if (fact.key == key) {
            return &fact;
        }
    }
    return nullptr;
}

}  // namespace dunmarrow::testing
