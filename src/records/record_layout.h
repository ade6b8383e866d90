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

// The kind of field that stores a number member of the character of type Value.
template <typename Value>
constexpr FieldKind numberKindOf() {
    if constexpr (std::is_same_v<Value, std::int16_t>) {
        return FieldKind::Signed16;
    } else if constexpr (std::is_same_v<Value, std::int32_t>) {
        return FieldKind::Signed32;
    } else {
        static_assert(std::is_same_v<Value, std::uint8_t>, "no field stores this type");
        return FieldKind::Unsigned8;
    }
}

// One slot of a per-slot array of the character.
struct SlotMember {
    std::array<std::uint8_t, kItemSlots> Character::*array;
    int slot;  // 0-based
};

// The member of Character that holds a field's value; nothing for a pad.
using FieldMember = std::variant<std::monostate, std::string Character::*,
                                 std::int16_t Character::*, std::int32_t Character::*, SlotMember>;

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
        if (!fits(kind, member)) {
            throw "the member does not fit the field's kind";
        }
    }

private:
    template <typename Member>
    struct MemberType;
    template <typename Value>
    struct MemberType<Value Character::*> {
        using type = Value;
    };

    static consteval bool fits(FieldKind kind, const FieldMember& member) {
        return std::visit(
            [kind]<typename Member>(const Member&) {
                if constexpr (std::is_same_v<Member, std::monostate>) {
                    return kind == FieldKind::Pad;
                } else if constexpr (std::is_same_v<Member, std::string Character::*>) {
                    return kind == FieldKind::Name;
                } else if constexpr (std::is_same_v<Member, SlotMember>) {
                    return kind == numberKindOf<std::uint8_t>();
                } else {
                    return kind == numberKindOf<typename MemberType<Member>::type>();
                }
            },
            member);
    }
};

// The fields of one game's record, in file order. Bytes not covered by a field are never
// changed by a save.
struct RecordLayout {
    std::span<const FieldSpot> fields;
    std::size_t recordSize;  // one past the last byte any field covers
};

const RecordLayout& layoutFor(Game game);

}  // namespace dunmarrow
