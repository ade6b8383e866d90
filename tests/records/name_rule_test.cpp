// The rule a name must keep to be stored: at most 14 characters, each with a byte of the file's
// character set (Windows-1252, whose five unassigned bytes stand for the control characters of
// the same value); byte 0 ends a name and so cannot be part of one. And the game a file's path
// belongs to, by the end of the whole path.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game.h"
#include "name_rule.h"

namespace dunmarrow::testing {
namespace {

using Kind = NameProblem::Kind;

// What the rule found, as the tables below write it: nothing for a name that can be stored.
std::optional<NameProblem> problemIn(const Result<Done, NameProblem>& checked) {
    if (checked.ok()) {
        return std::nullopt;
    }
    return checked.error();
}

struct NameCase {
    const char* label;
    std::u32string name;
    std::optional<NameProblem> problem;
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

const NameCase kNameCases[] = {
    {"Empty", U"", std::nullopt},
    {"FourteenLetters", U"ABCDEFGHIJKLMN", std::nullopt},
    {"FifteenLetters", U"ABCDEFGHIJKLMNO", NameProblem{Kind::TooLong, 15}},
    {"LatinOneLetters", U"Zo\u00eb \u00c6thelfl\u00e6d", std::nullopt},
    {"EuroSignAt0x80", U"\u20ac", std::nullopt},
    {"UnassignedByte0x81KeepsItsControlCharacter", U"A\u0081", std::nullopt},
    {"HanCharacter", U"Li \u4e2d", NameProblem{Kind::NoByteFor, 0, U'\u4e2d'}},
    {"FirstOfTwoCharactersWithoutByte", U"\u0100\u4e2d",
     NameProblem{Kind::NoByteFor, 0, U'\u0100'}},
    {"ZeroCharacter", std::u32string(U"AB\0CD", 5), NameProblem{Kind::NoByteFor, 0, U'\0'}},
    {"TooLongAndWithoutByte", U"\u4e2dBCDEFGHIJKLMNO", NameProblem{Kind::TooLong, 15}},
};

class NameRuleTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameRuleTest, AcceptsOnlyNamesAFileCanHold) {
    EXPECT_EQ(problemIn(checkName(GetParam().name)), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(records, NameRuleTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct BytesCase {
    const char* label;
    std::string bytes;
    std::optional<NameProblem> problem;
};

void PrintTo(const BytesCase& c, std::ostream* out) {
    *out << c.label;
}

const BytesCase kBytesCases[] = {
    {"FourteenBytes", "ABCDEFGHIJKLMN", std::nullopt},
    {"EveryByteButZero", "\x01\x7f\x80\x81\x9d\xff", std::nullopt},
    {"FifteenBytes", "ABCDEFGHIJKLMNO", NameProblem{Kind::TooLong, 15}},
    {"ZeroByte", std::string("AB\0CD", 5), NameProblem{Kind::NoByteFor, 0, U'\0'}},
};

class NameBytesRuleTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(NameBytesRuleTest, AcceptsOnlyBytesThatStayOneName) {
    EXPECT_EQ(problemIn(checkNameBytes(GetParam().bytes)), GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(records, NameBytesRuleTest, ::testing::ValuesIn(kBytesCases),
                         [](const auto& info) { return std::string(info.param.label); });

struct PathCase {
    const char* label;
    const char* path;
    std::optional<Game> game;
};

void PrintTo(const PathCase& c, std::ostream* out) {
    *out << c.label;
}

const PathCase kPathCases[] = {
    {"GameOneSuffix", "/home/player/saves/hero.tpw", Game::One},
    {"GameTwoSuffix", "/home/player/saves/hero.tw", Game::Two},
    {"GameOneWithoutDot", "herotpw", Game::One},
    {"GameTwoWithoutDot", "hero_tw", Game::Two},
    {"WindowsPath", "C:\\Games\\Saves\\hero1.tpw", Game::One},
    {"UpperCaseGameOne", "hero.TPW", std::nullopt},
    {"MixedCaseGameTwo", "hero.Tw", std::nullopt},
    {"OtherSuffix", "notes.txt", std::nullopt},
    {"SuffixNotAtTheEnd", "hero.tpw.bak", std::nullopt},
    {"Empty", "", std::nullopt},
};

class GameOfPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(GameOfPathTest, IsDecidedByTheEndOfTheWholePath) {
    EXPECT_EQ(gameOfPath(GetParam().path), GetParam().game);
}

INSTANTIATE_TEST_SUITE_P(records, GameOfPathTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace dunmarrow::testing
