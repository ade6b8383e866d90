#include "record_layout.h"

#include <array>
#include <tuple>
#include <utility>

#include "character.h"

namespace dunmarrow {
namespace {

using enum FieldKind;

// One field for each of the eight item slots, from the first one's offset on, step bytes apart.
template <typename Member, std::size_t... Slot>  // Member: int slot -> FieldMember
consteval std::array<FieldSpot, sizeof...(Slot)> eachSlot(FieldKind kind, Member member,
                                                          std::size_t first, std::size_t step,
                                                          std::index_sequence<Slot...>) {
    return {FieldSpot{kind, member(static_cast<int>(Slot)), first + Slot * step}...};
}
template <typename Member>
consteval auto eachSlot(FieldKind kind, Member member, std::size_t first, std::size_t step) {
    return eachSlot(kind, member, first, step, std::make_index_sequence<kItemSlots>{});
}

constexpr FieldMember noMember(int /*slot*/) {
    return std::monostate{};
}

// The fields of a record, from runs of them.
template <std::size_t... Counts>
consteval auto join(const std::array<FieldSpot, Counts>&... runs) {
    return std::apply(
        [](const auto&... spot) { return std::array<FieldSpot, sizeof...(spot)>{spot...}; },
        std::tuple_cat(runs...));
}

// Both games keep the same runs of fields, at their own offsets: the name at the start; the four
// points one after the other; the items; experience and then gold.
constexpr std::array kName{FieldSpot{Name, &Character::name, 0}};

consteval std::array<FieldSpot, 4> points(std::size_t first) {
    return {
        FieldSpot{Signed16, &Character::hitPointsMax, first},
        FieldSpot{Signed16, &Character::hitPointsCurrent, first + 2},
        FieldSpot{Signed16, &Character::spellPointsCurrent, first + 4},
        FieldSpot{Signed16, &Character::spellPointsMax, first + 6},
    };
}

consteval std::array<FieldSpot, 2> experienceAndGold(std::size_t first) {
    return {
        FieldSpot{Signed32, &Character::experience, first},
        FieldSpot{Signed32, &Character::gold, first + 4},
    };
}

// Game 1: the item codes lie two bytes apart; the bytes between them belong to the game and
// are left alone.
constexpr auto kGameOneFields =
    join(kName, points(45), eachSlot(Unsigned8, itemSlot, 53, 2), experienceAndGold(69));

// Game 2: each item code is followed by a byte that every save clears, then come the uses.
constexpr auto kGameTwoFields =
    join(kName, points(35), eachSlot(Unsigned8, itemSlot, 43, 2), eachSlot(Pad, noMember, 44, 2),
         eachSlot(Unsigned8, usesSlot, 59, 1), experienceAndGold(67));

template <std::size_t N>
constexpr std::size_t endOf(const std::array<FieldSpot, N>& fields) {
    std::size_t end = 0;
    for (const FieldSpot& spot : fields) {
        end = spot.offset + spot.width > end ? spot.offset + spot.width : end;
    }
    return end;
}

// No two fields share a byte.
template <std::size_t N>
constexpr bool apart(const std::array<FieldSpot, N>& fields) {
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            const FieldSpot& a = fields[i];
            const FieldSpot& b = fields[j];
            if (a.offset < b.offset + b.width && b.offset < a.offset + a.width) {
                return false;
            }
        }
    }
    return true;
}

static_assert(apart(kGameOneFields));
static_assert(apart(kGameTwoFields));
static_assert(kGameOneFields.size() == 15);
static_assert(kGameTwoFields.size() == 31);
static_assert(endOf(kGameOneFields) == 77);
static_assert(endOf(kGameTwoFields) == 75);

constexpr RecordLayout kGameOne{kGameOneFields, endOf(kGameOneFields)};
constexpr RecordLayout kGameTwo{kGameTwoFields, endOf(kGameTwoFields)};

}  // namespace

const RecordLayout& layoutFor(Game game) {
    return game == Game::One ? kGameOne : kGameTwo;
}

}  // namespace dunmarrow
