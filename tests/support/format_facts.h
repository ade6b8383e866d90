#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "game.h"

// The facts of the character files and the item catalogue, written down here from the games'
// file format and item lists, apart from the program's own tables, so that the tests hold the
// program against the format rather than against itself.

namespace dunmarrow::testing {

inline constexpr std::size_t kNameFieldBytes = 15;  // the name, ended by a 0 byte unless full
inline constexpr std::size_t kNameLength = 14;      // what the name field of the window keeps
inline constexpr std::size_t kPointsBytes = 2;      // hit and spell points: signed 16-bit
inline constexpr std::size_t kMoneyBytes = 4;       // experience and gold: signed 32-bit
inline constexpr int kItemSlots = 8;
inline constexpr int kItemCodes = 128;  // codes 0 to 127

// Where a character file of a game keeps each field. Numbers are little-endian two's
// complement; item codes and uses counts are single unsigned bytes.
struct GameFormat {
    Game game;
    const char* label;       // "One", "Two": for test names
    const char* suffix;      // what the name of a file of the game ends with
    const char* fileName;    // a file of the game
    std::size_t recordSize;  // the smallest file that holds a character
    std::size_t hitPointsMax;
    std::size_t hitPointsCurrent;
    std::size_t spellPointsCurrent;
    std::size_t spellPointsMax;
    std::size_t firstItem;                 // item codes lie two bytes apart
    bool clearsByteAfterItem;              // game 2 saves 0 after each item code, never reads it
    std::optional<std::size_t> firstUses;  // game 2: one byte per slot
    std::size_t experience;
    std::size_t gold;
    std::size_t nameOffset = 0;  // the name starts the record

    constexpr std::size_t item(int slot) const {
        return firstItem + 2 * static_cast<std::size_t>(slot);
    }
    constexpr std::size_t uses(int slot) const {
        return *firstUses + static_cast<std::size_t>(slot);
    }
};

inline constexpr GameFormat kGameOne{Game::One, "One", ".tpw", "hero.tpw", 77,           45, 47,
                                     49,        51,    53,     false,      std::nullopt, 69, 73};
inline constexpr GameFormat kGameTwo{Game::Two, "Two", ".tw", "hero.tw", 75, 35, 37,
                                     39,        41,    43,    true,      59, 67, 71};

constexpr const GameFormat& formatOf(Game game) {
    return game == Game::One ? kGameOne : kGameTwo;
}

// The bytes a save of a character may change in a file of fileSize bytes: the name's bytes and
// its terminator (nameLength + 1, or the whole name field when nameLength is nothing), the
// numbers, the item codes with game 2's byte after each, and the uses counts.
inline std::vector<bool> ownedBytes(const GameFormat& format, std::size_t fileSize,
                                    std::optional<std::size_t> nameLength) {
    std::vector<bool> owned(fileSize, false);
    const auto own = [&](std::size_t offset, std::size_t width) {
        for (std::size_t i = offset; i < offset + width && i < fileSize; ++i) {
            owned[i] = true;
        }
    };
    own(0, nameLength ? *nameLength + 1 : kNameFieldBytes);
    own(format.hitPointsMax, kPointsBytes);
    own(format.hitPointsCurrent, kPointsBytes);
    own(format.spellPointsCurrent, kPointsBytes);
    own(format.spellPointsMax, kPointsBytes);
    for (int slot = 0; slot < kItemSlots; ++slot) {
        own(format.item(slot), format.clearsByteAfterItem ? 2 : 1);
        if (format.firstUses) {
            own(format.uses(slot), 1);
        }
    }
    own(format.experience, kMoneyBytes);
    own(format.gold, kMoneyBytes);
    return owned;
}

// The name of every item in each game; row c is item code c.
struct ItemNameFact {
    const char* game1;
    const char* game2;

    constexpr const char* of(Game game) const { return game == Game::One ? game1 : game2; }
};

// clang-format off
inline constexpr std::array<ItemNameFact, kItemCodes> kItemNameFacts{{
    {"None", "None"},  // 0
    {"Torch", "Torch"},  // 1
    {"Lamp", "Lamp"},  // 2
    {"Broadsword", "Broadsword"},  // 3
    {"Short Sword", "Short Sword"},  // 4
    {"Dagger", "Dagger"},  // 5
    {"War Axe", "War Axe"},  // 6
    {"Halbard", "Halbard"},  // 7
    {"Mace", "Long Bow"},  // 8
    {"Staff", "Staff"},  // 9
    {"Buckler", "Buckler"},  // 10
    {"Tower Shield", "Tower Shield"},  // 11
    {"Leather Armor", "Leather Armor"},  // 12
    {"Chain Mail", "Chain Mail"},  // 13
    {"Scale Armor", "Scale Armor"},  // 14
    {"Plate Armor", "Plate Armor"},  // 15
    {"Robes", "Robes"},  // 16
    {"Helm", "Helm"},  // 17
    {"Leather Glvs.", "Leather Glvs"},  // 18
    {"Gauntlets", "Gauntlets"},  // 19
    {"Mandolin", "Mandolin"},  // 20
    {"Harp", "Spear"},  // 21
    {"Flute", "Arrows"},  // 22
    {"Mthr Sword", "Mthr Sword"},  // 23
    {"Mthr Shield", "Mthr Shield"},  // 24
    {"Mthr Chain", "Mthr Chain"},  // 25
    {"Mthr Scale", "Mthr Scale"},  // 26
    {"Samurai Fgn", "Giant Fgn"},  // 27
    {"Bracers [6]", "Bracers [6]"},  // 28
    {"Bardsword", "Bardsword"},  // 29
    {"Fire Horn", "Cold Horn"},  // 30
    {"Lightwand", "Lightwand"},  // 31
    {"Mthr Dagger", "Mthr Dagger"},  // 32
    {"Mthr Helm", "Mthr Helm"},  // 33
    {"Mthr Gloves", "Mthr Gloves"},  // 34
    {"Mthr Axe", "Mthr Axe"},  // 35
    {"Mthr Mace", "Shuriken"},  // 36
    {"Mthr Plate", "Mthr Plate"},  // 37
    {"Ogre Fgn", "Molten Fgn"},  // 38
    {"Lak's Lyre", "Spell Spear"},  // 39
    {"Shield Ring", "Shield Ring"},  // 40
    {"Dork Ring", "Fin's Flute"},  // 41
    {"Fin's Flute", "Kael's Axe"},  // 42
    {"Kael's Axe", "Mthr Arrows"},  // 43
    {"Blood Axe", "Dayblade"},  // 44
    {"Dayblade", "Shield Staff"},  // 45
    {"Shield Staff", "Elf Cloak"},  // 46
    {"Elf Cloak", "Hawkblade"},  // 47
    {"Hawkblade", "Admt Sword"},  // 48
    {"Admt Sword", "Admt Shield"},  // 49
    {"Admt Shield", "Admt Helm"},  // 50
    {"Admt Dagger", "Admt Gloves"},  // 51
    {"Admt Helm", "Pureblade"},  // 52
    {"Admt Gloves", "Boomerang"},  // 53
    {"Admt Mace", "Ali's Carpet"},  // 54
    {"Broom", "Luckshield"},  // 55
    {"Pureblade", "Bolldozer Fgn"},  // 56
    {"Exorwand", "Admt Chain"},  // 57
    {"Ali's Carpet", "Death Stars"},  // 58
    {"Magic Mouth", "Admt Plate"},  // 59
    {"Luckshield", "Bracers [4]"},  // 60
    {"Giant Fgn", "Slayer Fgn"},  // 61
    {"Admt Chain", "Pure Shield"},  // 62
    {"Admt Scale", "Mage Staff"},  // 63
    {"Admt Plate", "War Staff"},  // 64
    {"Bracers [4]", "Thief Dagger"},  // 65
    {"Arcshield", "Soul Mace"},  // 66
    {"Pure Shield", "Ogrewand"},  // 67
    {"Mage Staff", "Kato's Bracer"},  // 68
    {"War Staff", "Sorcerstaff"},  // 69
    {"Thief Dagger", "Galts Flute"},  // 70
    {"Soul Mace", "Frost Horn"},  // 71
    {"Wither Staff", "Ag's Arrows"},  // 72
    {"Sorcerstaff", "Dmnd Shield"},  // 73
    {"Sword of Pak", "Bard Bow"},  // 74
    {"Heal Harp", "Dmnd Helm"},  // 75
    {"Galt's Flute", "Elf Boots"},  // 76
    {"Frost Horn", "Van Fgn"},  // 77
    {"Dmnd Sword", "Conjurstaff"},  // 78
    {"Dmnd Shield", "Staff of Lor"},  // 79
    {"Dmnd Dagger", "Ring of Return"},  // 80
    {"Dmnd Helm", "Powerstaff"},  // 81
    {"Golem Fgn", "Breathring"},  // 82
    {"Titan Fgn", "Dragonshield"},  // 83
    {"Conjurstaff", "Dmnd Plate"},  // 84
    {"Arc's Hammer", "Wargloves"},  // 85
    {"Staff of Lor", "Wizhelm"},  // 86
    {"Powerstaff", "Dragonwand"},  // 87
    {"Mournblade", "Deathring"},  // 88
    {"Dragonshield", "Crystal Sword"},  // 89
    {"Dmnd Plate", "Speedboots"},  // 90
    {"Wargloves", "Flame Horn"},  // 91
    {"Lorehelm", "Zen Arrows"},  // 92
    {"Dragonwand", "Drums of Death"},  // 93
    {"Kiel's Compass", "Pipes of Pan"},  // 94
    {"Speedboots", "Ring of Power"},  // 95
    {"Flame Horn", "Song Axe"},  // 96
    {"Truthdrum", "Trick Brick"},  // 97
    {"Spiritdrum", "Dragon Fgn"},  // 98
    {"Pipes of Pan", "Mastermage Fgn"},  // 99
    {"Ring of Power", "Troll Ring"},  // 100
    {"Deathring", "Aram's Knife"},  // 101
    {"Ybarrashield", "Angra's Eye"},  // 102
    {"Spectre Mace", "Herb Fgn"},  // 103
    {"Dag Stone", "Master Wand"},  // 104
    {"Arc's Eye", "Brothers Fgn"},  // 105
    {"Ogrewand", "Dynamite"},  // 106
    {"Spirithelm", "Thor's Hammer"},  // 107
    {"Dragon Fgn", "Stoneblade"},  // 108
    {"Mage Fgn", "Grenade"},  // 109
    {"Troll Ring", "Master Key"},  // 110
    {"Troll Staff", "Nospen Ring"},  // 111
    {"Onyx Key", "Torch!"},  // 112
    {"Crystal Sword", "Sword of Zar"},  // 113
    {"Stoneblade", "Vial"},  // 114
    {"Travelhelm", "Item of K"},  // 115
    {"Death Dagger", "The Ring"},  // 116
    {"Mongo Fgn", "Troy P"},  // 117
    {"Lich Fgn", "Dagger!"},  // 118
    {"Eye", "Seg 1"},  // 119
    {"Master Key", "Seg 2"},  // 120
    {"Wizwand", "Seg 3"},  // 121
    {"Silvr Square", "Seg 4"},  // 122
    {"Silvr Circle", "Seg 5"},  // 123
    {"Silvr Triang", "Seg 6"},  // 124
    {"Thor Fgn", "Seg 7"},  // 125
    {"Old Man Fgn", "The Scepter"},  // 126
    {"Spectre Snare", "Spectre Snare"},  // 127
}};
// clang-format on

// The codes whose uses count a pick in a game-2 slot presets to 0; every other code presets 255.
inline constexpr std::array<int, 9> kCodesPresetToNoUses{0, 12, 18, 56, 80, 89, 93, 99, 107};

}  // namespace dunmarrow::testing
