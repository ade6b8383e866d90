#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace dunmarrow {

// The two games whose characters the editor reads and writes. The numbers are the games'
// own numbers: they also name the item-name column of each game.
enum class Game { One = 1, Two = 2 };

// What the name of a game's character file ends with.
struct CharacterFileSuffix {
    Game game;
    std::string_view suffix;
};

// In the order the open dialog offers them, the first game's first.
inline constexpr std::array<CharacterFileSuffix, 2> kCharacterFileSuffixes{{
    {Game::One, "tpw"},
    {Game::Two, "tw"},
}};

// The game a file belongs to, decided by the end of its whole path, case and all, with or
// without a dot before the suffix; nothing for a path of neither game.
constexpr std::optional<Game> gameOfPath(std::string_view path) {
    for (const auto& [game, suffix] : kCharacterFileSuffixes) {
        if (path.ends_with(suffix)) {
            return game;
        }
    }
    return std::nullopt;
}

}  // namespace dunmarrow
