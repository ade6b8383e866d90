#pragma once

namespace dunmarrow {

// The two games whose characters the editor reads and writes. The numbers are the games'
// own numbers: they also name the item-name column of each game.
enum class Game { One = 1, Two = 2 };

}  // namespace dunmarrow
