/*
 * Tests the character record codec against real files: each number and item field at its limits,
 * names with and without terminators, the byte after each of Game Two's item codes, a path with
 * letters outside one code page, and random round trips. Each test builds a file from sampleFile,
 * loads it with loadCharacter and saves with saveCharacter. It then compares the whole file with
 * an expected copy through differences, so a change to any byte outside the field under test
 * shows. The random tests draw from an mt19937 whose seed is printed, and DUNMARROW_TEST_SEED can
 * repeat it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "codec.h"
#include "failure_facts.h"
#include "record_facts.h"
#include "temp_files.h"

namespace dunmarrow::testing {
namespace {

std::string gameLabel(Game game) {
    return formatOf(game).label;
}

// ---- Each field at its limits ------------------------------------------------------------

struct FieldCase {
    // Points at kGameOne or kGameTwo, which outlive the test cases.
    const GameFormat* facts;
    std::string label;
    // Where the field's bytes start in the file.
    std::size_t offset;
    Bytes stored;        // the field's bytes in the file that is loaded
    std::int64_t value;  // what the character holds after loading them
    Bytes saved;         // the bytes a save of that value writes
    // The field read out as int64, wide enough for the 16-bit, 32-bit and byte fields.
    std::function<std::int64_t(const Character&)> get;
    std::function<void(Character&, std::int64_t)> set;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.label;
}

// Test names allow no '-', so -32768 becomes "minus32768".
std::string valueLabel(std::int64_t value) {
    return value < 0 ? "minus" + std::to_string(-value) : std::to_string(value);
}

std::vector<FieldCase> fieldCases() {
    std::vector<FieldCase> cases;
    for (const GameFormat* facts : {&kGameOne, &kGameTwo}) {
        // When stored and saved bytes differ, the label adds "_from" and the first stored byte,
        // e.g. "..._Item1_0_from128". Without it, the cases that load 128, 255 and 0 as 0 would
        // share one name.
        const auto add = [&](const std::string& field, std::size_t offset, const Bytes& stored,
                             std::int64_t value, const Bytes& saved, auto get, auto set) {
            cases.push_back({facts,
                             std::string(facts->label) + "_" + field + "_" + valueLabel(value) +
                                 (stored == saved ? "" : "_from" + std::to_string(stored[0])),
                             offset, stored, value, saved, get, set});
        };

        struct Encoded {
            std::int64_t value;
            Bytes bytes;
        };
        // Little-endian two's complement: -32768 is 0x8000, stored low byte first as {0x00, 0x80},
        // and 0x1234 is stored as {0x34, 0x12}.
        const Encoded sixteenBit[] = {
            {-32768, {0x00, 0x80}}, {-1, {0xFF, 0xFF}},     {0, {0x00, 0x00}},
            {32767, {0xFF, 0x7F}},  {0x1234, {0x34, 0x12}},
        };
        // Member pointers let one loop cover all four 16-bit fields.
        const std::pair<const char*, std::int16_t Character::*> shortFields[] = {
            {"HitPointsMax", &Character::hitPointsMax},
            {"HitPointsCurrent", &Character::hitPointsCurrent},
            {"SpellPointsCurrent", &Character::spellPointsCurrent},
            {"SpellPointsMax", &Character::spellPointsMax},
        };
        // Must stay in the same order as shortFields, since both are indexed by f.
        const std::size_t shortOffsets[] = {facts->hitPointsMax, facts->hitPointsCurrent,
                                            facts->spellPointsCurrent, facts->spellPointsMax};
        for (std::size_t f = 0; f < std::size(shortFields); ++f) {
            const auto member = shortFields[f].second;
            for (const Encoded& e : sixteenBit) {
                add(
                    shortFields[f].first, shortOffsets[f], e.bytes, e.value, e.bytes,
                    [member](const Character& c) { return std::int64_t{c.*member}; },
                    [member](Character& c, std::int64_t v) {
                        c.*member = static_cast<std::int16_t>(v);
                    });
            }
        }

        // The same encoding over four bytes: 0x12345678 is stored as {0x78, 0x56, 0x34, 0x12}.
        const Encoded thirtyTwoBit[] = {
            {-2147483648LL, {0x00, 0x00, 0x00, 0x80}},
            {-1, {0xFF, 0xFF, 0xFF, 0xFF}},
            {0, {0x00, 0x00, 0x00, 0x00}},
            {2147483647, {0xFF, 0xFF, 0xFF, 0x7F}},
            {0x12345678, {0x78, 0x56, 0x34, 0x12}},
        };
        const std::pair<const char*, std::int32_t Character::*> longFields[] = {
            {"Experience", &Character::experience},
            {"Gold", &Character::gold},
        };
        // Must stay in the same order as longFields.
        const std::size_t longOffsets[] = {facts->experience, facts->gold};
        for (std::size_t f = 0; f < std::size(longFields); ++f) {
            const auto member = longFields[f].second;
            for (const Encoded& e : thirtyTwoBit) {
                add(
                    longFields[f].first, longOffsets[f], e.bytes, e.value, e.bytes,
                    [member](const Character& c) { return std::int64_t{c.*member}; },
                    [member](Character& c, std::int64_t v) {
                        c.*member = static_cast<std::int32_t>(v);
                    });
            }
        }

        // Item codes above 127 read as 0 and are saved as 0.
        const std::pair<std::uint8_t, std::uint8_t> itemCodes[] = {
            {0, 0}, {1, 1}, {127, 127}, {128, 0}, {255, 0}};
        // Each pair is a stored byte and the value it loads as. The saved bytes are {value}, so a
        // stored 128 comes back as 0 after a save.
        for (int slot = 0; slot < kItemSlots; ++slot) {
            for (const auto& [stored, value] : itemCodes) {
                add(
                    "Item" + std::to_string(slot + 1), facts->item(slot), {stored}, value, {value},
                    [slot](const Character& c) { return std::int64_t{c.items[slot]}; },
                    [slot](Character& c, std::int64_t v) {
                        c.items[slot] = static_cast<std::uint8_t>(v);
                    });
            }
        }

        // Only formats that have uses bytes get these cases; every byte value round-trips
        // unchanged.
        if (facts->firstUses) {
            for (int slot = 0; slot < kItemSlots; ++slot) {
                for (const std::uint8_t uses : {0, 1, 255}) {
                    add(
                        "Uses" + std::to_string(slot + 1), facts->uses(slot), {uses}, uses, {uses},
                        [slot](const Character& c) { return std::int64_t{c.uses[slot]}; },
                        [slot](Character& c, std::int64_t v) {
                            c.uses[slot] = static_cast<std::uint8_t>(v);
                        });
                }
            }
        }
    }
    return cases;
}

class FieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTest, LoadsTheStoredBytesAndSavesTheValueInPlace) {
    const FieldCase& c = GetParam();
    const GameFormat& facts = *c.facts;
    TempDir dir;
    const std::string path = dir.path(facts.fileName);

    // Three bytes past the record; since expected is built from file, those bytes must survive the
    // save too.
    Bytes file = sampleFile(facts, facts.recordSize + 3);
    // Placing the stored bytes into an otherwise sample file checks the field in isolation.
    std::copy(c.stored.begin(), c.stored.end(), file.begin() + static_cast<long>(c.offset));
    writeFile(path, file);

    const Result<Character, Failure> loaded = loadCharacter(path, facts.game);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    EXPECT_EQ(c.get(loaded.value()), c.value);

    // Saved back as loaded: the field holds its saved bytes, nothing else moved.
    ASSERT_TRUE(saveCharacter(path, facts.game, loaded.value()).ok());
    Bytes expected = file;
    std::copy(c.saved.begin(), c.saved.end(), expected.begin() + static_cast<long>(c.offset));
    EXPECT_EQ(differences(readFile(path), expected), "");

    // Set on a character from a file that held other bytes there.
    const Bytes other = sampleFile(facts, facts.recordSize, 2);
    writeFile(path, other);
    const Result<Character, Failure> before = loadCharacter(path, facts.game);
    ASSERT_TRUE(before.ok()) << factsOf(before.error());
    Character edited = before.value();
    // Setting the value on a character loaded from different bytes checks that the save writes the
    // value, not what it once loaded.
    c.set(edited, c.value);
    ASSERT_TRUE(saveCharacter(path, facts.game, edited).ok());
    expected = other;
    std::copy(c.saved.begin(), c.saved.end(), expected.begin() + static_cast<long>(c.offset));
    EXPECT_EQ(differences(readFile(path), expected), "");
}

INSTANTIATE_TEST_SUITE_P(records, FieldTest, ::testing::ValuesIn(fieldCases()),
                         [](const auto& info) { return info.param.label; });

// ---- Names -----------------------------------------------------------------------------

struct NameCase {
    std::string label;
    std::string before;  // the fifteen name bytes in the file
    std::string loaded;  // the name they load as
    std::string saved;   // the name then saved
    std::string after;   // the fifteen name bytes afterwards
};

void PrintTo(const NameCase& c, std::ostream* out) {
    *out << c.label;
}

// Pads to the full name field with '?', so bytes after the terminator are non-zero filler that a
// save must leave alone.
std::string bytes15(std::string_view text) {
    std::string bytes(text);
    bytes.resize(kNameFieldBytes, '?');
    return bytes;
}

// Strings with embedded zeros are built with explicit lengths. A save writes the new name and one
// zero, and leaves the rest as it was. In SixOverEleven, "SIXSIX" plus a zero covers bytes 0 to 6,
// so "HIJK\0xyz" stays. Fifteen non-zero bytes load as a fifteen-byte name; saving that name cut
// to fourteen puts the terminator in the last byte.
const NameCase kNameCases[] = {
    {"ZeroFirstIsEmptyName", bytes15(std::string("\0QRSTUVWXYZ", 11)), "", "Al",
     bytes15(std::string("Al\0STUVWXYZ", 11))},
    {"EmptyNameWritesOneZero", bytes15(std::string("HELLO\0", 6)), "HELLO", "",
     bytes15(std::string("\0ELLO\0", 6))},
    {"FifteenBytesWithoutTerminator", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMN",
     std::string("ABCDEFGHIJKLMN\0", 15)},
    {"ShortOverFourteen", std::string("ABCDEFGHIJKLMN\0", 15), "ABCDEFGHIJKLMN", "BOB",
     std::string("BOB\0EFGHIJKLMN\0", 15)},
    {"SixOverEleven", std::string("ABCDEFGHIJK\0xyz", 15), "ABCDEFGHIJK", "SIXSIX",
     std::string("SIXSIX\0HIJK\0xyz", 15)},
    {"FourteenOverShort", bytes15(std::string("AB\0", 3)), "AB", "ABCDEFGHIJKLMN",
     std::string("ABCDEFGHIJKLMN\0", 15)},
    {"StopsAtFirstZero", bytes15(std::string("AB\0CD\0", 6)), "AB", "AB",
     bytes15(std::string("AB\0CD\0", 6))},
    {"HighBytesAreCharacters", bytes15(std::string("\xC9tien\x80\x81\xFF\0", 10)),
     "\xC9tien\x80\x81\xFF", "\xFF\xFE", bytes15(std::string("\xFF\xFE\0en\x80\x81\xFF\0", 10))},
};

class NameTest : public ::testing::TestWithParam<std::tuple<NameCase, Game>> {};

TEST_P(NameTest, LoadsUpToTheTerminatorAndSavesOnlyNameAndTerminator) {
    const auto& [c, game] = GetParam();
    const GameFormat& facts = formatOf(game);
    TempDir dir;
    const std::string path = dir.path(facts.fileName);

    // The name bytes are copied to the start of the file, where the name field begins.
    Bytes file = sampleFile(facts, facts.recordSize + 20);
    std::copy(c.before.begin(), c.before.end(), file.begin());
    writeFile(path, file);

    const Result<Character, Failure> loaded = loadCharacter(path, game);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    EXPECT_EQ(loaded.value().name, c.loaded);

    Character edited = loaded.value();
    edited.name = c.saved;
    ASSERT_TRUE(saveCharacter(path, game, edited).ok());
    Bytes expected = file;
    std::copy(c.after.begin(), c.after.end(), expected.begin());
    EXPECT_EQ(differences(readFile(path), expected), "");

    // Reloading checks that the written name and terminator read back as the saved name.
    const Result<Character, Failure> reloaded = loadCharacter(path, game);
    ASSERT_TRUE(reloaded.ok()) << factsOf(reloaded.error());
    EXPECT_EQ(reloaded.value().name, c.saved);
}

INSTANTIATE_TEST_SUITE_P(records, NameTest,
                         ::testing::Combine(::testing::ValuesIn(kNameCases),
                                            ::testing::Values(Game::One, Game::Two)),
                         [](const auto& info) {
                             return std::get<0>(info.param).label + "_" +
                                    gameLabel(std::get<1>(info.param));
                         });

// ---- Game 2's byte after each item code -------------------------------------------------

TEST(records_GameTwoItems, ByteAfterEachCodeIsIgnoredOnLoadAndClearedOnSave) {
    // In Game Two, the byte after each item code must not affect the loaded character, and a save
    // writes it back as it is in clean.
    const GameFormat& facts = kGameTwo;
    TempDir dir;
    const std::string path = dir.path(facts.fileName);

    Bytes clean = sampleFile(facts, facts.recordSize);
    for (int slot = 0; slot < kItemSlots; ++slot) {
        // Codes 10 to 17 in slots 0 to 7, so the last slot holds 17.
        clean[facts.item(slot)] = static_cast<unsigned char>(10 + slot);
    }
    Bytes padded = clean;
    for (int slot = 0; slot < kItemSlots; ++slot) {
        // Filler values 0xF0 and up in each following byte, different from clean's.
        padded[facts.item(slot) + 1] = static_cast<unsigned char>(0xF0 + slot);
    }

    writeFile(path, clean);
    const Result<Character, Failure> fromClean = loadCharacter(path, Game::Two);
    writeFile(path, padded);
    const Result<Character, Failure> fromPadded = loadCharacter(path, Game::Two);
    ASSERT_TRUE(fromClean.ok() && fromPadded.ok());
    // Equal characters show that the following bytes were not read into any field.
    EXPECT_EQ(fromPadded.value(), fromClean.value());
    EXPECT_EQ(fromPadded.value().items[7], 17);

    ASSERT_TRUE(saveCharacter(path, Game::Two, fromPadded.value()).ok());
    // The save replaces the 0xF0 filler with clean's bytes, so the file equals clean again.
    EXPECT_EQ(differences(readFile(path), clean), "");
}

// ---- Paths ----------------------------------------------------------------------------

// A folder and file name with letters from outside any single-byte code page.
TEST(records_Paths, NameOutsideTheCodePageLoadsAndSaves) {
    const GameFormat& facts = kGameTwo;
    TempDir dir;
    // A u8string path holds the letters as UTF-8, and std::filesystem::path converts them to the
    // platform's own path encoding.
    const std::filesystem::path folder = dir.root() / std::u8string(u8"Ch\u00e2teau \u4e2d");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::filesystem::path path = folder / std::u8string(u8"\u0141ukasz.tw");
    Bytes file = sampleFile(facts, facts.recordSize);
    // Zeroes the four gold bytes, then sets the low byte, so gold loads as 42 in little-endian.
    std::fill_n(file.begin() + static_cast<std::ptrdiff_t>(facts.gold), 4, 0);
    file[facts.gold] = 42;
    writeFile(path, file);

    const Result<Character, Failure> loaded = loadCharacter(path, facts.game);
    ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
    EXPECT_EQ(loaded.value().gold, 42);
    Character edited = loaded.value();
    edited.gold = 43;
    ASSERT_TRUE(saveCharacter(path, facts.game, edited).ok());
    // Only the low gold byte changes, from 42 to 43.
    file[facts.gold] = 43;
    EXPECT_EQ(differences(readFile(path), file), "");
}

// ---- Random files and characters ---------------------------------------------------------

unsigned testSeed() {
    // Setting the variable repeats a failed run; strtoul reads the text as decimal.
    if (const char* text = std::getenv("DUNMARROW_TEST_SEED")) {
        return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
    }
    return std::random_device{}();
}

class RoundTripTest : public ::testing::TestWithParam<Game> {
protected:
    void SetUp() override {
        // Kept so that forRandomFiles can print the seed in its trace.
        seed_ = testSeed();
        random_.seed(seed_);
    }

    int uniform(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random_);
    }

    // A file of random bytes, often with a name terminator somewhere in the name.
    Bytes randomFile(const GameFormat& facts) {
        // One file in four is exactly one record long; the rest are from one record up to 3000
        // bytes.
        const int size = uniform(0, 3) == 0 ? static_cast<int>(facts.recordSize)
                                            : uniform(static_cast<int>(facts.recordSize), 3000);
        Bytes file(static_cast<std::size_t>(size));
        for (unsigned char& byte : file) {
            byte = static_cast<unsigned char>(uniform(0, 255));
        }
        if (uniform(0, 1) == 0) {
            // Half the files get a zero in the name field, so shorter names appear, not only
            // fifteen-byte ones.
            file[static_cast<std::size_t>(uniform(0, kNameFieldBytes - 1))] = 0;
        }
        return file;
    }

    // Limits and zero are chosen more often than their share.
    std::int64_t randomNumber(std::int64_t low, std::int64_t high) {
        // Six outcomes: low, high and zero each come one time in six, and a uniform draw the other
        // half.
        switch (uniform(0, 5)) {
            case 0:
                return low;
            case 1:
                return high;
            case 2:
                return 0;
            default:
                return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
        }
    }

    Character randomCharacter(const GameFormat& facts) {
        Character c;
        // Zero to fourteen bytes, none of them zero, so the name is always one that a save
        // accepts.
        c.name.resize(static_cast<std::size_t>(uniform(0, 14)));
        for (char& byte : c.name) {
            byte = static_cast<char>(uniform(1, 255));
        }
        c.hitPointsMax = static_cast<std::int16_t>(randomNumber(-32768, 32767));
        c.hitPointsCurrent = static_cast<std::int16_t>(randomNumber(-32768, 32767));
        c.spellPointsCurrent = static_cast<std::int16_t>(randomNumber(-32768, 32767));
        c.spellPointsMax = static_cast<std::int16_t>(randomNumber(-32768, 32767));
        for (int slot = 0; slot < kItemSlots; ++slot) {
            // Codes 0 to 127 only, the range a save accepts and a load keeps.
            c.items[slot] = static_cast<std::uint8_t>(randomNumber(0, 127));
            // Zero where the format has no uses, so the reloaded character can equal this one.
            c.uses[slot] = facts.firstUses ? static_cast<std::uint8_t>(randomNumber(0, 255)) : 0;
        }
        c.experience = static_cast<std::int32_t>(randomNumber(-2147483648LL, 2147483647));
        c.gold = static_cast<std::int32_t>(randomNumber(-2147483648LL, 2147483647));
        return c;
    }

    // Writes random files of the test's game, one after the other to the same path, and runs
    // the check on each, until one fails.
    template <typename Check>
    void forRandomFiles(Check check) {
        SCOPED_TRACE("seed " + std::to_string(seed_) + " (DUNMARROW_TEST_SEED repeats it)");
        const GameFormat& facts = formatOf(GetParam());
        TempDir dir;
        const std::string path = dir.path(facts.fileName);
        // A failed ASSERT inside check leaves only the lambda, so the loop checks HasFatalFailure
        // to stop at the first failing file.
        for (int i = 0; i < kIterations && !HasFatalFailure(); ++i) {
            SCOPED_TRACE("iteration " + std::to_string(i));
            const Bytes file = randomFile(facts);
            writeFile(path, file);
            check(facts, path, file);
        }
    }

    static constexpr int kIterations = 300;

    unsigned seed_ = 0;
    std::mt19937 random_;
};

TEST_P(RoundTripTest, RandomFileSavedBackUnchangedIsOnlyNormalised) {
    forRandomFiles([](const GameFormat& facts, const std::string& path, const Bytes& file) {
        const Result<Character, Failure> loaded = loadCharacter(path, facts.game);
        ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
        Character character = loaded.value();
        // A load can give a fifteen-byte name when no terminator is present, but a save accepts at
        // most kMaxNameBytes, so the name is cut first.
        if (character.name.size() > kMaxNameBytes) {
            character.name.resize(kMaxNameBytes);
        }
        ASSERT_TRUE(saveCharacter(path, facts.game, character).ok());
        // A save of an unchanged load may alter only what normalized predicts for this file.
        ASSERT_EQ(differences(readFile(path), normalized(facts, file)), "");
    });
}

TEST_P(RoundTripTest, RandomCharacterSavedLoadsBackAndTouchesOnlyItsBytes) {
    forRandomFiles([this](const GameFormat& facts, const std::string& path, const Bytes& file) {
        const Character character = randomCharacter(facts);
        ASSERT_TRUE(saveCharacter(path, facts.game, character).ok());

        const Result<Character, Failure> loaded = loadCharacter(path, facts.game);
        ASSERT_TRUE(loaded.ok()) << factsOf(loaded.error());
        ASSERT_EQ(loaded.value(), character);

        const std::optional<Bytes> after = readFile(path);
        ASSERT_TRUE(after && after->size() == file.size());
        // The bytes that a save of this character may write, which depend on the name's length.
        const std::vector<bool> owned = ownedBytes(facts, file.size(), character.name.size());
        for (std::size_t at = 0; at < file.size(); ++at) {
            // Bytes past the owned range, and bytes not owned inside it, must keep their original
            // values.
            if (at >= owned.size() || !owned[at]) {
                ASSERT_EQ((*after)[at], file[at]) << "offset " << at << " changed";
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(records, RoundTripTest, ::testing::Values(Game::One, Game::Two),
                         [](const auto& info) { return gameLabel(info.param); });

}  // namespace
}  // namespace dunmarrow::testing
