#include "layout.h"

#include <array>

#include "character.h"

namespace dunmarrow {
namespace {

using enum Field;

// Game 1: the item codes lie two bytes apart; the bytes between them belong to the game and
// are left alone.
constexpr std::array kGameOneFields{
    FieldSpot{Name, 0, 0, 15},
    FieldSpot{HitPointsMax, 0, 45, 2},
    FieldSpot{HitPointsCurrent, 0, 47, 2},
    FieldSpot{SpellPointsCurrent, 0, 49, 2},
    FieldSpot{SpellPointsMax, 0, 51, 2},
    FieldSpot{ItemCode, 0, 53, 1},
    FieldSpot{ItemCode, 1, 55, 1},
    FieldSpot{ItemCode, 2, 57, 1},
    FieldSpot{ItemCode, 3, 59, 1},
    FieldSpot{ItemCode, 4, 61, 1},
    FieldSpot{ItemCode, 5, 63, 1},
    FieldSpot{ItemCode, 6, 65, 1},
    FieldSpot{ItemCode, 7, 67, 1},
    FieldSpot{Experience, 0, 69, 4},
    FieldSpot{Gold, 0, 73, 4},
};

// Game 2: each item code is followed by a byte that every save clears, then come the uses.
constexpr std::array kGameTwoFields{
    FieldSpot{Name, 0, 0, 15},
    FieldSpot{HitPointsMax, 0, 35, 2},
    FieldSpot{HitPointsCurrent, 0, 37, 2},
    FieldSpot{SpellPointsCurrent, 0, 39, 2},
    FieldSpot{SpellPointsMax, 0, 41, 2},
    FieldSpot{ItemCode, 0, 43, 1},
    FieldSpot{ItemPad, 0, 44, 1},
    FieldSpot{ItemCode, 1, 45, 1},
    FieldSpot{ItemPad, 1, 46, 1},
    FieldSpot{ItemCode, 2, 47, 1},
    FieldSpot{ItemPad, 2, 48, 1},
    FieldSpot{ItemCode, 3, 49, 1},
    FieldSpot{ItemPad, 3, 50, 1},
    FieldSpot{ItemCode, 4, 51, 1},
    FieldSpot{ItemPad, 4, 52, 1},
    FieldSpot{ItemCode, 5, 53, 1},
    FieldSpot{ItemPad, 5, 54, 1},
    FieldSpot{ItemCode, 6, 55, 1},
    FieldSpot{ItemPad, 6, 56, 1},
    FieldSpot{ItemCode, 7, 57, 1},
    FieldSpot{ItemPad, 7, 58, 1},
    FieldSpot{Uses, 0, 59, 1},
    FieldSpot{Uses, 1, 60, 1},
    FieldSpot{Uses, 2, 61, 1},
    FieldSpot{Uses, 3, 62, 1},
    FieldSpot{Uses, 4, 63, 1},
    FieldSpot{Uses, 5, 64, 1},
    FieldSpot{Uses, 6, 65, 1},
    FieldSpot{Uses, 7, 66, 1},
    FieldSpot{Experience, 0, 67, 4},
    FieldSpot{Gold, 0, 71, 4},
};

template <std::size_t N>
constexpr std::size_t endOf(const std::array<FieldSpot, N>& fields) {
    std::size_t end = 0;
    for (const FieldSpot& spot : fields) {
        end = spot.offset + spot.width > end ? spot.offset + spot.width : end;
    }
    return end;
}

// Fields in file order, none overlapping the next, each of a width the codec handles.
template <std::size_t N>
constexpr bool wellFormed(const std::array<FieldSpot, N>& fields) {
    for (std::size_t i = 0; i < N; ++i) {
        const FieldSpot& spot = fields[i];
        if (spot.field == Field::Name ? spot.width != kNameFieldBytes
                                      : spot.width != 1 && spot.width != 2 && spot.width != 4) {
            return false;
        }
        if (i + 1 < N && spot.offset + spot.width > fields[i + 1].offset) {
            return false;
        }
    }
    return true;
}

static_assert(wellFormed(kGameOneFields));
static_assert(wellFormed(kGameTwoFields));
static_assert(endOf(kGameOneFields) == 77);
static_assert(endOf(kGameTwoFields) == 75);

constexpr Layout kGameOne{kGameOneFields, endOf(kGameOneFields)};
constexpr Layout kGameTwo{kGameTwoFields, endOf(kGameTwoFields)};

}  // namespace

const Layout& layoutFor(Game game) {
    return game == Game::One ? kGameOne : kGameTwo;
}

}  // namespace dunmarrow
