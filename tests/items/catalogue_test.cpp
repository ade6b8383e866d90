/*
 * Checks the item catalogue against facts written down apart from it. It spot-checks chosen codes
 * in each game, compares every code's name and uses preset with kItemNameFacts, and checks that
 * each game's names are non-empty, unique and fit the name field. It also checks the exact sets of
 * codes that share a name across games and that preset zero uses. ItemColumnTest runs its checks
 * once for each game.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "catalogue.h"
#include "format_facts.h"

namespace dunmarrow {
namespace {

// One expected name, for one code in one game.
struct NameCase {
    int code;
    Game game;
    std::string_view name;
};

class ItemNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ItemNameTest, CodeReadsItsGamesName) {
    const NameCase& c = GetParam();
    EXPECT_EQ(itemName(c.code, c.game), c.name);
}

// Codes whose names differ between the games, names that differ by one character, and the
// first and last rows of both tables.
INSTANTIATE_TEST_SUITE_P(
    SpotChecks, ItemNameTest,
    ::testing::Values(
        NameCase{0, Game::One, "None"}, NameCase{0, Game::Two, "None"},
        NameCase{8, Game::One, "Mace"}, NameCase{8, Game::Two, "Long Bow"},
        NameCase{18, Game::One, "Leather Glvs."}, NameCase{18, Game::Two, "Leather Glvs"},
        NameCase{76, Game::One, "Galt's Flute"}, NameCase{70, Game::Two, "Galts Flute"},
        NameCase{42, Game::One, "Fin's Flute"}, NameCase{41, Game::Two, "Fin's Flute"},
        NameCase{1, Game::Two, "Torch"}, NameCase{112, Game::Two, "Torch!"},
        NameCase{5, Game::Two, "Dagger"}, NameCase{118, Game::Two, "Dagger!"},
        NameCase{65, Game::One, "Bracers [4]"}, NameCase{94, Game::One, "Kiel's Compass"},
        NameCase{99, Game::Two, "Mastermage Fgn"}, NameCase{127, Game::One, "Spectre Snare"},
        NameCase{127, Game::Two, "Spectre Snare"}));

class ItemColumnTest : public ::testing::TestWithParam<Game> {};

TEST_P(ItemColumnTest, NamesAreNonEmptyUniqueAndFitTheNameField) {
    std::set<std::string_view> seen;
    for (int code = 0; code < kItemCodes; ++code) {
        const std::string_view name = itemName(code, GetParam());
        SCOPED_TRACE("code " + std::to_string(code));
        EXPECT_FALSE(name.empty());
        // A name longer than 14 bytes would not fit the name field.
        EXPECT_LE(name.size(), 14u);
        // insert() returns false as its second member when the name was already seen, which marks
        // a duplicate.
        EXPECT_TRUE(seen.insert(name).second) << "duplicate " << name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothGames, ItemColumnTest, ::testing::Values(Game::One, Game::Two),
                         [](const auto& info) {
                             // Gives the cases readable names ending in Game1 or Game2 instead of
                             // an index.
                             return info.param == Game::One ? "Game1" : "Game2";
                         });

// Every row of both games' lists and every uses preset, against the names written down apart
// from the catalogue.
TEST_P(ItemColumnTest, EveryCodeHasItsGamesNameAndPreset) {
    const Game game = GetParam();
    for (int code = 0; code < kItemCodes; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        // The facts are indexed by code, so their rows must be in code order.
        const testing::ItemNameFact& fact = testing::kItemNameFacts[static_cast<std::size_t>(code)];
        EXPECT_EQ(itemName(code, game), fact.of(game));
        const bool none =
            std::find(testing::kCodesPresetToNoUses.begin(), testing::kCodesPresetToNoUses.end(),
                      code) != testing::kCodesPresetToNoUses.end();
        // A code listed as having no preset uses must give 0, and every other code 255.
        EXPECT_EQ(presetUses(code), none ? 0 : 255);
    }
    // The fact table must have exactly one row per code.
    EXPECT_EQ(static_cast<std::size_t>(kItemCodes), testing::kItemNameFacts.size());
}

TEST(ItemCatalogue, ThirtyThreeCodesShareTheirNameInBothGames) {
    // 33 codes, 0 through 127, whose names are the same in both games.
    const std::set<int> expected{0,  1,  2,  3,  4,  5,  6,  7,  9,  10, 11, 12, 13, 14, 15, 16, 17,
                                 19, 20, 23, 24, 25, 26, 28, 29, 31, 32, 33, 34, 35, 37, 40, 127};
    std::set<int> same;
    for (int code = 0; code < kItemCodes; ++code) {
        if (itemName(code, Game::One) == itemName(code, Game::Two)) {
            same.insert(code);
        }
    }
    EXPECT_EQ(same, expected);
}

TEST(ItemCatalogue, UsesPresetIsZeroForExactlyNineCodes) {
    const std::set<int> expected{0, 12, 18, 56, 80, 89, 93, 99, 107};
    std::set<int> zero;
    for (int code = 0; code < kItemCodes; ++code) {
        const std::uint8_t preset = presetUses(code);
        // A preset may only be 0 or 255, so any other value fails here with its code.
        EXPECT_TRUE(preset == 0 || preset == 255) << "code " << code;
        if (preset == 0) {
            zero.insert(code);
        }
    }
    EXPECT_EQ(zero, expected);
    // Two of the zero-preset codes, checked by name so the expected set can be told apart from a
    // shifted table.
    EXPECT_EQ(itemName(107, Game::Two), "Thor's Hammer");
    EXPECT_EQ(itemName(56, Game::Two), "Bolldozer Fgn");
}

}  // namespace
}  // namespace dunmarrow
