#pragma once

#include <cstddef>
#include <span>

#include "game.h"

namespace dunmarrow {

// What a stretch of a character file holds.
enum class Field {
    Name,                // name bytes, ended by a 0 byte unless all of them are used
    HitPointsMax,        // signed
    HitPointsCurrent,    // signed
    SpellPointsCurrent,  // signed
    SpellPointsMax,      // signed
    ItemCode,            // one byte per slot; codes above the highest read as 0
    ItemPad,             // the byte after a game-2 item code: never read, saved as 0
    Uses,                // one byte per slot (game 2)
    Experience,          // signed
    Gold,                // signed
};

// One field of a game's record: where it lies and how many bytes it takes. Numbers wider than
// one byte are little-endian two's complement; single bytes are unsigned.
struct FieldSpot {
    Field field;
    int slot;  // 0-based item slot for the per-slot fields, 0 otherwise
    std::size_t offset;
    std::size_t width;
};

// The fields of one game's record, in file order. Bytes not covered by a field are never
// changed by a save.
struct Layout {
    std::span<const FieldSpot> fields;
    std::size_t recordSize;  // one past the last byte any field covers
};

const Layout& layoutFor(Game game);

}  // namespace dunmarrow
