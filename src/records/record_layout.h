#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "character.h"
#include "character_fields.h"
#include "game.h"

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
