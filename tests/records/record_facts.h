#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game.h"
#include "temp_files.h"

namespace dunmarrow {

// How GoogleTest names a game in test names and messages.
inline void PrintTo(Game game, std::ostream* out) {
    *out << "game " << static_cast<int>(game);
}

}  // namespace dunmarrow

namespace dunmarrow::testing {

// Where each game keeps a character's fields, written down here independently of the codec so
// that the tests check the codec against the file format rather than against itself.
struct GameFacts {
    Game game;
    const char* label;
    const char* fileName;
    std::size_t size;  // the smallest file that holds a character
    std::size_t hitPointsMax;
    std::size_t hitPointsCurrent;
    std::size_t spellPointsCurrent;
    std::size_t spellPointsMax;
    std::size_t firstItem;                 // item codes lie two bytes apart
    bool clearsByteAfterItem;              // game 2 saves 0 after each item code
    std::optional<std::size_t> firstUses;  // game 2: one byte per slot
    std::size_t experience;
    std::size_t gold;

    std::size_t item(int slot) const { return firstItem + 2 * static_cast<std::size_t>(slot); }
    std::size_t uses(int slot) const { return *firstUses + static_cast<std::size_t>(slot); }
};

inline const GameFacts kGameOne{Game::One, "One", "hero.tpw", 77,           45, 47, 49,
                                51,        53,    false,      std::nullopt, 69, 73};
inline const GameFacts kGameTwo{Game::Two, "Two", "hero.tw", 75, 35, 37, 39,
                                41,        43,    true,      59, 67, 71};

inline const GameFacts& factsOf(Game game) {
    return game == Game::One ? kGameOne : kGameTwo;
}

constexpr std::size_t kNameBytes = 15;
constexpr int kSlots = 8;

// What a file turns into when it is loaded and saved back unchanged (a name that fills all
// fifteen bytes cut to fourteen first, as the window does): item codes above 127 become 0 and
// game 2's byte after each item code becomes 0.
inline Bytes normalized(const GameFacts& facts, Bytes file) {
    bool terminated = false;
    for (std::size_t i = 0; i < kNameBytes; ++i) {
        terminated = terminated || file[i] == 0;
    }
    if (!terminated) {
        file[kNameBytes - 1] = 0;
    }
    for (int slot = 0; slot < kSlots; ++slot) {
        if (file[facts.item(slot)] > 127) {
            file[facts.item(slot)] = 0;
        }
        if (facts.clearsByteAfterItem) {
            file[facts.item(slot) + 1] = 0;
        }
    }
    return file;
}

// A file of the given size full of varied bytes, holding the name "AB", that loads and saves
// back without any change.
inline Bytes sampleFile(const GameFacts& facts, std::size_t size, unsigned seed = 1) {
    Bytes file(size);
    for (std::size_t i = 0; i < size; ++i) {
        file[i] = static_cast<unsigned char>((i * 151 + seed * 29 + 7) & 0xFF);
    }
    file[0] = 'A';
    file[1] = 'B';
    file[2] = 0;
    return normalized(facts, file);
}

// The bytes a save of a character with a name of nameLength bytes may change.
inline std::vector<bool> ownedBytes(const GameFacts& facts, std::size_t nameLength) {
    std::vector<bool> owned(facts.size, false);
    const auto own = [&](std::size_t offset, std::size_t width) {
        for (std::size_t i = offset; i < offset + width; ++i) {
            owned[i] = true;
        }
    };
    own(0, nameLength + 1);
    own(facts.hitPointsMax, 2);
    own(facts.hitPointsCurrent, 2);
    own(facts.spellPointsCurrent, 2);
    own(facts.spellPointsMax, 2);
    for (int slot = 0; slot < kSlots; ++slot) {
        own(facts.item(slot), facts.clearsByteAfterItem ? 2 : 1);
        if (facts.firstUses) {
            own(facts.uses(slot), 1);
        }
    }
    own(facts.experience, 4);
    own(facts.gold, 4);
    return owned;
}

}  // namespace dunmarrow::testing

namespace dunmarrow::testing {

// The offsets at which two byte strings differ, in words; empty when they are equal.
inline std::string differences(const std::optional<Bytes>& actual, const Bytes& expected) {
    if (!actual) {
        return "the file is missing";
    }
    std::string text;
    if (actual->size() != expected.size()) {
        text = "size " + std::to_string(actual->size()) + " instead of " +
               std::to_string(expected.size()) + "; ";
    }
    int shown = 0;
    for (std::size_t i = 0; i < std::min(actual->size(), expected.size()) && shown < 12; ++i) {
        if ((*actual)[i] != expected[i]) {
            text += "offset " + std::to_string(i) + " holds " + std::to_string((*actual)[i]) +
                    " instead of " + std::to_string(expected[i]) + "; ";
            ++shown;
        }
    }
    return text;
}

}  // namespace dunmarrow::testing
