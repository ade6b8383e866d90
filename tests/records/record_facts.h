#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "format_facts.h"
#include "game.h"
#include "record_builder.h"
#include "temp_files.h"

namespace dunmarrow {

// How GoogleTest names a game in test names and messages.
inline void PrintTo(Game game, std::ostream* out) {
    *out << "game " << static_cast<int>(game);
}

}  // namespace dunmarrow

namespace dunmarrow::testing {

// What a file turns into when it is loaded and saved back unchanged (a name that fills all
// fifteen bytes cut to fourteen first, as the window does): item codes above 127 become 0 and
// game 2's byte after each item code becomes 0.
inline Bytes normalized(const GameFormat& facts, Bytes file) {
    bool terminated = false;
    for (std::size_t i = 0; i < kNameFieldBytes; ++i) {
        terminated = terminated || file[i] == 0;
    }
    if (!terminated) {
        file[kNameFieldBytes - 1] = 0;
    }
    for (int slot = 0; slot < kItemSlots; ++slot) {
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
inline Bytes sampleFile(const GameFormat& facts, std::size_t size, unsigned seed = 1) {
    Bytes file(size);
    for (std::size_t i = 0; i < size; ++i) {
        file[i] = static_cast<unsigned char>((i * 151 + seed * 29 + 7) & 0xFF);
    }
    putName(file, "AB");
    return normalized(facts, file);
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
