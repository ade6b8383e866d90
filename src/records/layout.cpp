#include "layout.h"

#include <array>

#include "character.h"

namespace dunmarrow {
namespace {

using enum FieldKind;

constexpr std::monostate kNoMember;

constexpr SlotMember item(int slot) {
    return {&Character::items, slot};
}
constexpr SlotMember uses(int slot) {
    return {&Character::uses, slot};
}

// Game 1: the item codes lie two bytes apart; the bytes between them belong to the game and
// are left alone.
constexpr std::array kGameOneFields{
    FieldSpot{Name, &Character::name, 0, 15},
    FieldSpot{Signed16, &Character::hitPointsMax, 45, 2},
    FieldSpot{Signed16, &Character::hitPointsCurrent, 47, 2},
    FieldSpot{Signed16, &Character::spellPointsCurrent, 49, 2},
    FieldSpot{Signed16, &Character::spellPointsMax, 51, 2},
    FieldSpot{Unsigned8, item(0), 53, 1},
    FieldSpot{Unsigned8, item(1), 55, 1},
    FieldSpot{Unsigned8, item(2), 57, 1},
    FieldSpot{Unsigned8, item(3), 59, 1},
    FieldSpot{Unsigned8, item(4), 61, 1},
    FieldSpot{Unsigned8, item(5), 63, 1},
    FieldSpot{Unsigned8, item(6), 65, 1},
    FieldSpot{Unsigned8, item(7), 67, 1},
    FieldSpot{Signed32, &Character::experience, 69, 4},
    FieldSpot{Signed32, &Character::gold, 73, 4},
};

// Game 2: each item code is followed by a byte that every save clears, then come the uses.
constexpr std::array kGameTwoFields{
    FieldSpot{Name, &Character::name, 0, 15},
    FieldSpot{Signed16, &Character::hitPointsMax, 35, 2},
    FieldSpot{Signed16, &Character::hitPointsCurrent, 37, 2},
    FieldSpot{Signed16, &Character::spellPointsCurrent, 39, 2},
    FieldSpot{Signed16, &Character::spellPointsMax, 41, 2},
    FieldSpot{Unsigned8, item(0), 43, 1},
    FieldSpot{Pad, kNoMember, 44, 1},
    FieldSpot{Unsigned8, item(1), 45, 1},
    FieldSpot{Pad, kNoMember, 46, 1},
    FieldSpot{Unsigned8, item(2), 47, 1},
    FieldSpot{Pad, kNoMember, 48, 1},
    FieldSpot{Unsigned8, item(3), 49, 1},
    FieldSpot{Pad, kNoMember, 50, 1},
    FieldSpot{Unsigned8, item(4), 51, 1},
    FieldSpot{Pad, kNoMember, 52, 1},
    FieldSpot{Unsigned8, item(5), 53, 1},
    FieldSpot{Pad, kNoMember, 54, 1},
    FieldSpot{Unsigned8, item(6), 55, 1},
    FieldSpot{Pad, kNoMember, 56, 1},
    FieldSpot{Unsigned8, item(7), 57, 1},
    FieldSpot{Pad, kNoMember, 58, 1},
    FieldSpot{Unsigned8, uses(0), 59, 1},
    FieldSpot{Unsigned8, uses(1), 60, 1},
    FieldSpot{Unsigned8, uses(2), 61, 1},
    FieldSpot{Unsigned8, uses(3), 62, 1},
    FieldSpot{Unsigned8, uses(4), 63, 1},
    FieldSpot{Unsigned8, uses(5), 64, 1},
    FieldSpot{Unsigned8, uses(6), 65, 1},
    FieldSpot{Unsigned8, uses(7), 66, 1},
    FieldSpot{Signed32, &Character::experience, 67, 4},
    FieldSpot{Signed32, &Character::gold, 71, 4},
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

constexpr Layout kGameOne{kGameOneFields, endOf(kGameOneFields)};
constexpr Layout kGameTwo{kGameTwoFields, endOf(kGameTwoFields)};

}  // namespace

const Layout& layoutFor(Game game) {
    return game == Game::One ? kGameOne : kGameTwo;
}

}  // namespace dunmarrow
