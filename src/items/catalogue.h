/*
 * Maps each item code a character can hold to its display name in either game and to the uses
 * count a game-2 slot gets when that item is picked. The table has one row per code and is indexed
 * directly by the code, so each lookup is a single bounds-checked array access with no search.
 * itemName chooses between the row's two names by game. presetUses reads only the row's flag, so
 * the preset is the same whichever game asks. A code outside 0..127 makes at() throw
 * std::out_of_range, which is a compile error where the call must be a constant expression.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "character.h"
#include "game.h"

namespace dunmarrow {

// How many item codes there are: 0 to the highest a character can hold.
inline constexpr int kItemCodes = kHighestItemCode + 1;

// One item code: its name in each game and whether picking it in a game-2 slot presets the
// slot's uses count to 255 (set) or 0 (clear).
struct ItemRow {
    // Returned by itemName only for Game::One.
    std::string_view game1Name;
    // Returned for every other game value. For code 8 it is "Long Bow" where game 1 has "Mace", so
    // a stored code only means an item together with its game.
    std::string_view game2Name;
    // True gives 255 through presetUses and false gives 0. The codes with false are 0, 12, 18, 56,
    // 80, 89, 93, 99 and 107.
    bool presetsUses;
};

// Row c is item code c. The same code means different items in the two games.
inline constexpr std::array<ItemRow, kItemCodes> kItemNames{{
    {"None", "None", false},                    // 0
    {"Torch", "Torch", true},                   // 1
    {"Lamp", "Lamp", true},                     // 2
    {"Broadsword", "Broadsword", true},         // 3
    {"Short Sword", "Short Sword", true},       // 4
    {"Dagger", "Dagger", true},                 // 5
    {"War Axe", "War Axe", true},               // 6
    {"Halbard", "Halbard", true},               // 7
    {"Mace", "Long Bow", true},                 // 8
    {"Staff", "Staff", true},                   // 9
    {"Buckler", "Buckler", true},               // 10
    {"Tower Shield", "Tower Shield", true},     // 11
    {"Leather Armor", "Leather Armor", false},  // 12
    {"Chain Mail", "Chain Mail", true},         // 13
    {"Scale Armor", "Scale Armor", true},       // 14
    {"Plate Armor", "Plate Armor", true},       // 15
    {"Robes", "Robes", true},                   // 16
    {"Helm", "Helm", true},                     // 17
    {"Leather Glvs.", "Leather Glvs", false},   // 18
    {"Gauntlets", "Gauntlets", true},           // 19
    {"Mandolin", "Mandolin", true},             // 20
    {"Harp", "Spear", true},                    // 21
    {"Flute", "Arrows", true},                  // 22
    {"Mthr Sword", "Mthr Sword", true},         // 23
    {"Mthr Shield", "Mthr Shield", true},       // 24
    {"Mthr Chain", "Mthr Chain", true},         // 25
    {"Mthr Scale", "Mthr Scale", true},         // 26
    {"Samurai Fgn", "Giant Fgn", true},         // 27
    {"Bracers [6]", "Bracers [6]", true},       // 28
    {"Bardsword", "Bardsword", true},           // 29
    {"Fire Horn", "Cold Horn", true},           // 30
    {"Lightwand", "Lightwand", true},           // 31
    {"Mthr Dagger", "Mthr Dagger", true},       // 32
    {"Mthr Helm", "Mthr Helm", true},           // 33
    {"Mthr Gloves", "Mthr Gloves", true},       // 34
    {"Mthr Axe", "Mthr Axe", true},             // 35
    {"Mthr Mace", "Shuriken", true},            // 36
    {"Mthr Plate", "Mthr Plate", true},         // 37
    {"Ogre Fgn", "Molten Fgn", true},           // 38
    {"Lak's Lyre", "Spell Spear", true},        // 39
    {"Shield Ring", "Shield Ring", true},       // 40
    {"Dork Ring", "Fin's Flute", true},         // 41
    {"Fin's Flute", "Kael's Axe", true},        // 42
    {"Kael's Axe", "Mthr Arrows", true},        // 43
    {"Blood Axe", "Dayblade", true},            // 44
    {"Dayblade", "Shield Staff", true},         // 45
    {"Shield Staff", "Elf Cloak", true},        // 46
    {"Elf Cloak", "Hawkblade", true},           // 47
    {"Hawkblade", "Admt Sword", true},          // 48
    {"Admt Sword", "Admt Shield", true},        // 49
    {"Admt Shield", "Admt Helm", true},         // 50
    {"Admt Dagger", "Admt Gloves", true},       // 51
    {"Admt Helm", "Pureblade", true},           // 52
    {"Admt Gloves", "Boomerang", true},         // 53
    {"Admt Mace", "Ali's Carpet", true},        // 54
    {"Broom", "Luckshield", true},              // 55
    {"Pureblade", "Bolldozer Fgn", false},      // 56
    {"Exorwand", "Admt Chain", true},           // 57
    {"Ali's Carpet", "Death Stars", true},      // 58
    {"Magic Mouth", "Admt Plate", true},        // 59
    {"Luckshield", "Bracers [4]", true},        // 60
    {"Giant Fgn", "Slayer Fgn", true},          // 61
    {"Admt Chain", "Pure Shield", true},        // 62
    {"Admt Scale", "Mage Staff", true},         // 63
    {"Admt Plate", "War Staff", true},          // 64
    {"Bracers [4]", "Thief Dagger", true},      // 65
    {"Arcshield", "Soul Mace", true},           // 66
    {"Pure Shield", "Ogrewand", true},          // 67
    {"Mage Staff", "Kato's Bracer", true},      // 68
    {"War Staff", "Sorcerstaff", true},         // 69
    {"Thief Dagger", "Galts Flute", true},      // 70
    {"Soul Mace", "Frost Horn", true},          // 71
    {"Wither Staff", "Ag's Arrows", true},      // 72
    {"Sorcerstaff", "Dmnd Shield", true},       // 73
    {"Sword of Pak", "Bard Bow", true},         // 74
    {"Heal Harp", "Dmnd Helm", true},           // 75
    {"Galt's Flute", "Elf Boots", true},        // 76
    {"Frost Horn", "Van Fgn", true},            // 77
    {"Dmnd Sword", "Conjurstaff", true},        // 78
    {"Dmnd Shield", "Staff of Lor", true},      // 79
    {"Dmnd Dagger", "Ring of Return", false},   // 80
    {"Dmnd Helm", "Powerstaff", true},          // 81
    {"Golem Fgn", "Breathring", true},          // 82
    {"Titan Fgn", "Dragonshield", true},        // 83
    {"Conjurstaff", "Dmnd Plate", true},        // 84
    {"Arc's Hammer", "Wargloves", true},        // 85
    {"Staff of Lor", "Wizhelm", true},          // 86
    {"Powerstaff", "Dragonwand", true},         // 87
    {"Mournblade", "Deathring", true},          // 88
    {"Dragonshield", "Crystal Sword", false},   // 89
    {"Dmnd Plate", "Speedboots", true},         // 90
    {"Wargloves", "Flame Horn", true},          // 91
    {"Lorehelm", "Zen Arrows", true},           // 92
    {"Dragonwand", "Drums of Death", false},    // 93
    {"Kiel's Compass", "Pipes of Pan", true},   // 94
    {"Speedboots", "Ring of Power", true},      // 95
    {"Flame Horn", "Song Axe", true},           // 96
    {"Truthdrum", "Trick Brick", true},         // 97
    {"Spiritdrum", "Dragon Fgn", true},         // 98
    {"Pipes of Pan", "Mastermage Fgn", false},  // 99
    {"Ring of Power", "Troll Ring", true},      // 100
    {"Deathring", "Aram's Knife", true},        // 101
    {"Ybarrashield", "Angra's Eye", true},      // 102
    {"Spectre Mace", "Herb Fgn", true},         // 103
    {"Dag Stone", "Master Wand", true},         // 104
    {"Arc's Eye", "Brothers Fgn", true},        // 105
    {"Ogrewand", "Dynamite", true},             // 106
    {"Spirithelm", "Thor's Hammer", false},     // 107
    {"Dragon Fgn", "Stoneblade", true},         // 108
    {"Mage Fgn", "Grenade", true},              // 109
    {"Troll Ring", "Master Key", true},         // 110
    {"Troll Staff", "Nospen Ring", true},       // 111
    {"Onyx Key", "Torch!", true},               // 112
    {"Crystal Sword", "Sword of Zar", true},    // 113
    {"Stoneblade", "Vial", true},               // 114
    {"Travelhelm", "Item of K", true},          // 115
    {"Death Dagger", "The Ring", true},         // 116
    {"Mongo Fgn", "Troy P", true},              // 117
    {"Lich Fgn", "Dagger!", true},              // 118
    {"Eye", "Seg 1", true},                     // 119
    {"Master Key", "Seg 2", true},              // 120
    {"Wizwand", "Seg 3", true},                 // 121
    {"Silvr Square", "Seg 4", true},            // 122
    {"Silvr Circle", "Seg 5", true},            // 123
    {"Silvr Triang", "Seg 6", true},            // 124
    {"Thor Fgn", "Seg 7", true},                // 125
    {"Old Man Fgn", "The Scepter", true},       // 126
    {"Spectre Snare", "Spectre Snare", true},   // 127
}};

// The name of an item code (0..127) in a game.
constexpr std::string_view itemName(int code, Game game) {
    // at() checks the index. A negative code converts to a huge size_t and, like any code above
    // 127, throws std::out_of_range instead of reading past the table.
    const ItemRow& row = kItemNames.at(static_cast<std::size_t>(code));
    // Only Game::One selects the game-1 name; every other value of Game gets the game-2 name. For
    // example, itemName(21, Game::One) is "Harp", and for game 2 it is "Spear".
    return game == Game::One ? row.game1Name : row.game2Name;
}

// The uses count that picking an item presets in a game-2 slot.
constexpr std::uint8_t presetUses(int code) {
    // The row's flag alone decides: presetUses(12), Leather Armor, is 0 and presetUses(3) is 255.
    // No game is consulted, so applying the result only to game-2 slots is up to the caller; game
    // 1 ignores the uses array.
    return kItemNames.at(static_cast<std::size_t>(code)).presetsUses ? 255 : 0;
}

}  // namespace dunmarrow
