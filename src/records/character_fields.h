#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>

#include "character.h"
#include "number.h"

namespace dunmarrow {

// One slot of a per-slot array of the character.
struct SlotMember {
    using Slots = std::array<std::uint8_t, kItemSlots>;
    using Array = Slots Character::*;

    Array array;
    int slot;  // 0-based
};

constexpr SlotMember itemSlot(int slot) {
    return {&Character::items, slot};
}
constexpr SlotMember usesSlot(int slot) {
    return {&Character::uses, slot};
}

// A member of Character that holds one field's value; nothing for a pad. The one way to a
// character's members, for the codec and the window alike.
using FieldMember = std::variant<std::monostate, std::string Character::*,
                                 std::int16_t Character::*, std::int32_t Character::*, SlotMember>;

// The type of the value a member holds; void for a pad.
template <typename Member>
struct MemberValue {
    using type = void;
};
template <typename Value>
struct MemberValue<Value Character::*> {
    using type = Value;
};
template <>
struct MemberValue<SlotMember> {
    using type = SlotMember::Slots::value_type;
};

// The values a number member can hold: those of its type. {0, 0} for the name or a pad.
constexpr NumberRange rangeOf(const FieldMember& member) {
    return std::visit(
        []<typename Member>(const Member&) -> NumberRange {
            using Value = typename MemberValue<Member>::type;
            if constexpr (std::is_integral_v<Value>) {
                return {std::numeric_limits<Value>::min(), std::numeric_limits<Value>::max()};
            } else {
                return {0, 0};
            }
        },
        member);
}

// Hands the character's member to visit: a std::string for the name, the integer itself for a
// number or a slot; visit is not called for a pad. Owner is Character or const Character.
template <typename Owner, typename Visit>
void withMember(Owner& character, const FieldMember& member, Visit visit) {
    if (const auto* slot = std::get_if<SlotMember>(&member)) {
        visit((character.*(slot->array))[static_cast<std::size_t>(slot->slot)]);
    } else if (const auto* name = std::get_if<std::string Character::*>(&member)) {
        visit(character.**name);
    } else if (const auto* points = std::get_if<std::int16_t Character::*>(&member)) {
        visit(character.**points);
    } else if (const auto* money = std::get_if<std::int32_t Character::*>(&member)) {
        visit(character.**money);
    }
}

// A number member's value, widened; 0 for the name or a pad.
inline std::int64_t numberIn(const Character& character, const FieldMember& member) {
    std::int64_t number = 0;
    withMember(character, member, [&]<typename Value>(const Value& value) {
        if constexpr (std::is_integral_v<Value>) {
            number = value;
        }
    });
    return number;
}

// Stores a number in a number member; the number must lie in rangeOf(member).
inline void setNumber(Character& character, const FieldMember& member, std::int64_t number) {
    withMember(character, member, [&]<typename Value>(Value& value) {
        if constexpr (std::is_integral_v<Value>) {
            value = static_cast<Value>(number);
        }
    });
}

}  // namespace dunmarrow
