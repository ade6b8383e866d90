#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "character.h"
#include "game.h"

namespace dunmarrow {

// How the bytes of a field are read and written. Numbers are little-endian.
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

// One slot of a per-slot array of the character.
struct SlotMember {
    std::array<std::uint8_t, kItemSlots> Character::*array;
    int slot;  // 0-based
};

// The member of Character that holds a field's value; nothing for a pad.
using FieldMember = std::variant<std::monostate, std::string Character::*,
                                 std::int16_t Character::*, std::int32_t Character::*, SlotMember>;

// One field of a game's record: how it is read, where it lies, how many bytes it takes, and
// which member of the character it fills. A spot whose width or member does not fit its kind
// does not compile.
struct FieldSpot {
    FieldKind kind;
    std::size_t offset;
    std::size_t width;
    FieldMember member;

    consteval FieldSpot(FieldKind kind, FieldMember member, std::size_t offset, std::size_t width)
        : kind(kind), offset(offset), width(width), member(member) {
        if (width != widthOf(kind) || !fits(kind, member)) {
            throw "the width or the member does not fit the field's kind";
        }
    }

private:
    static consteval bool fits(FieldKind kind, const FieldMember& member) {
        switch (kind) {
            case FieldKind::Name:
                return std::holds_alternative<std::string Character::*>(member);
            case FieldKind::Signed16:
                return std::holds_alternative<std::int16_t Character::*>(member);
            case FieldKind::Signed32:
                return std::holds_alternative<std::int32_t Character::*>(member);
            case FieldKind::Unsigned8:
                return std::holds_alternative<SlotMember>(member);
            case FieldKind::Pad:
                return std::holds_alternative<std::monostate>(member);
        }
        return false;
    }
};

// The fields of one game's record, in file order. Bytes not covered by a field are never
// changed by a save.
struct Layout {
    std::span<const FieldSpot> fields;
    std::size_t recordSize;  // one past the last byte any field covers
};

const Layout& layoutFor(Game game);

}  // namespace dunmarrow
