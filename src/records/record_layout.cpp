#include "record_layout.h"

#include <array>

#include "character.h"

namespace dunmarrow {
namespace {

using enum FieldKind;

constexpr std::monostate kNoMember;

// Game 1: the item codes lie two bytes apart; the bytes between them belong to the game and
// are left alone.
constexpr std::array kGameOneFields{
    FieldSpot{Name, &Character::name, 0},
    FieldSpot{Signed16, &Character::hitPointsMax, 45},
    FieldSpot{Signed16, &Character::hitPointsCurrent, 47},
    FieldSpot{Signed16, &Character::spellPointsCurrent, 49},
    FieldSpot{Signed16, &Character::spellPointsMax, 51},
    FieldSpot{Unsigned8, itemSlot(0), 53},
    FieldSpot{Unsigned8, itemSlot(1), 55},
    FieldSpot{Unsigned8, itemSlot(2), 57},
    FieldSpot{Unsigned8, itemSlot(3), 59},
    FieldSpot{Unsigned8, itemSlot(4), 61},
    FieldSpot{Unsigned8, itemSlot(5), 63},
    FieldSpot{Unsigned8, itemSlot(6), 65},
    FieldSpot{Unsigned8, itemSlot(7), 67},
    FieldSpot{Signed32, &Character::experience, 69},
    FieldSpot{Signed32, &Character::gold, 73},
};

// Game 2: each item code is followed by a byte that every save clears, then come the uses.
constexpr std::array kGameTwoFields{
    FieldSpot{Name, &Character::name, 0},
    FieldSpot{Signed16, &Character::hitPointsMax, 35},
    FieldSpot{Signed16, &Character::hitPointsCurrent, 37},
    FieldSpot{Signed16, &Character::spellPointsCurrent, 39},
    FieldSpot{Signed16, &Character::spellPointsMax, 41},
    FieldSpot{Unsigned8, itemSlot(0), 43},
    FieldSpot{Pad, kNoMember, 44},
    FieldSpot{Unsigned8, itemSlot(1), 45},
    FieldSpot{Pad, kNoMember, 46},
    FieldSpot{Unsigned8, itemSlot(2), 47},
    FieldSpot{Pad, kNoMember, 48},
    FieldSpot{Unsigned8, itemSlot(3), 49},
    FieldSpot{Pad, kNoMember, 50},
    FieldSpot{Unsigned8, itemSlot(4), 51},
    FieldSpot{Pad, kNoMember, 52},
    FieldSpot{Unsigned8, itemSlot(5), 53},
    FieldSpot{Pad, kNoMember, 54},
    FieldSpot{Unsigned8, itemSlot(6), 55},
    FieldSpot{Pad, kNoMember, 56},
    FieldSpot{Unsigned8, itemSlot(7), 57},
    FieldSpot{Pad, kNoMember, 58},
    FieldSpot{Unsigned8, usesSlot(0), 59},
    FieldSpot{Unsigned8, usesSlot(1), 60},
    FieldSpot{Unsigned8, usesSlot(2), 61},
    FieldSpot{Unsigned8, usesSlot(3), 62},
    FieldSpot{Unsigned8, usesSlot(4), 63},
    FieldSpot{Unsigned8, usesSlot(5), 64},
    FieldSpot{Unsigned8, usesSlot(6), 65},
    FieldSpot{Unsigned8, usesSlot(7), 66},
    FieldSpot{Signed32, &Character::experience, 67},
    FieldSpot{Signed32, &Character::gold, 71},
};

template <std::size_t N>
constexpr std::size_t endOf(const std::array<FieldSpot, N>& fields) {
    std::size_t end = 0;
    for (const FieldSpot& spot : fields) {
        end = spot.offset + spot.width > end ? spot.offset + spot.width : end;
    }
    return end;
}

// Fields in file order, none overlapping the next.
template <std::size_t N>
constexpr bool inFileOrder(const std::array<FieldSpot, N>& fields) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (fields[i].offset + fields[i].width > fields[i + 1].offset) {
            return false;
        }
    }
    return true;
}

static_assert(inFileOrder(kGameOneFields));
static_assert(inFileOrder(kGameTwoFields));
static_assert(endOf(kGameOneFields) == 77);
static_assert(endOf(kGameTwoFields) == 75);

constexpr RecordLayout kGameOne{kGameOneFields, endOf(kGameOneFields)};
constexpr RecordLayout kGameTwo{kGameTwoFields, endOf(kGameTwoFields)};

}  // namespace

const RecordLayout& layoutFor(Game game) {
    return game == Game::One ? kGameOne : kGameTwo;
}

}  // namespace dunmarrow
