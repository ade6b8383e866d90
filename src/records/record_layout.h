#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <variant>

#include "character.h"
#include "game.h"
#include "number.h"

namespace dunmarrow {

// How the bytes of a field are read and written; the kind alone gives a number's width and sign.
// Numbers are little-endian.
enum class FieldKind {
    Name,       // name bytes, ended by a 0 byte unless all of them are used
    Signed16,   // two's complement
    Signed32,   // two's complement
    Unsigned8,  // one byte
    Pad,        // a byte that is never read and is saved as 0
};

constexpr std::size_t widthOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Name:
            return kNameFieldBytes;
        case FieldKind::Signed16:
            return 2;
        case FieldKind::Signed32:
            return 4;
        case FieldKind::Unsigned8:
        case FieldKind::Pad:
            return 1;
    }
    return 0;
}

// The values a number field of the kind can hold; nothing for a name or a pad.
constexpr NumberRange rangeOf(FieldKind kind) {
    switch (kind) {
        case FieldKind::Signed16:
            return {-32768, 32767};
        case FieldKind::Signed32:
            return {-2147483647 - std::int64_t{1}, 2147483647};
        case FieldKind::Unsigned8:
            return {0, 255};
        case FieldKind::Name:
        case FieldKind::Pad:
            break;
    }
    return {0, 0};
}

// One slot of a per-slot array of the character.
struct SlotMember {
    std::array<std::uint8_t, kItemSlots> Character::*array;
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

// The kind of field that stores the member: its width and sign follow from the member's type.
constexpr FieldKind kindOf(const FieldMember& member) {
    struct Kinds {
        constexpr FieldKind operator()(std::monostate) const { return FieldKind::Pad; }
        constexpr FieldKind operator()(std::string Character::*) const { return FieldKind::Name; }
        constexpr FieldKind operator()(std::int16_t Character::*) const {
            return FieldKind::Signed16;
        }
        constexpr FieldKind operator()(std::int32_t Character::*) const {
            return FieldKind::Signed32;
        }
        constexpr FieldKind operator()(SlotMember) const { return FieldKind::Unsigned8; }
    };
    return std::visit(Kinds{}, member);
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

// Stores a number in a number member; the number must lie in rangeOf(kindOf(member)).
inline void setNumber(Character& character, const FieldMember& member, std::int64_t number) {
    withMember(character, member, [&]<typename Value>(Value& value) {
        if constexpr (std::is_integral_v<Value>) {
            value = static_cast<Value>(number);
        }
    });
}

// One field of a game's record: how it is read, where it lies, and which member of the
// character it fills; its width is the kind's. A spot whose member's type does not fit its kind
// does not compile.
struct FieldSpot {
    FieldKind kind;
    std::size_t offset;
    std::size_t width;
    FieldMember member;

    consteval FieldSpot(FieldKind kind, FieldMember member, std::size_t offset)
        : kind(kind), offset(offset), width(widthOf(kind)), member(member) {
        if (kind != kindOf(member)) {
            throw "the member does not fit the field's kind";
        }
    }
};

// The fields of one game's record, no two of them sharing a byte. Bytes not covered by a field
// are never changed by a save.
struct RecordLayout {
    std::span<const FieldSpot> fields;
    std::size_t recordSize;  // one past the last byte any field covers
};

const RecordLayout& layoutFor(Game game);

}  // namespace dunmarrow
