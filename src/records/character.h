#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace dunmarrow {

inline constexpr int kItemSlots = 8;
inline constexpr std::size_t kMaxNameBytes = 14;    // what a save accepts
inline constexpr std::size_t kNameFieldBytes = 15;  // what a file can hold without terminator
// Item codes go from 0 to this one; the catalogue (catalogue.h) names each.
inline constexpr std::uint8_t kHighestItemCode = 127;

// One character as the editor understands it, independent of the game's file layout.
// The name is kept as the file's bytes (Windows-1252, see charset.h), without terminator.
struct Character {
    std::string name;
    std::int16_t hitPointsMax = 0;
    std::int16_t hitPointsCurrent = 0;
    std::int16_t spellPointsCurrent = 0;
    std::int16_t spellPointsMax = 0;
    std::array<std::uint8_t, kItemSlots> items{};  // item codes 0..127
    std::array<std::uint8_t, kItemSlots> uses{};   // game 2 only; game 1 ignores them
    std::int32_t experience = 0;
    std::int32_t gold = 0;

    bool operator==(const Character&) const = default;
};

}  // namespace dunmarrow
