/*
 * Tests the character set that names are stored in, in both directions: characterFromByte and
 * byteFromCharacter for single bytes, and encodeName and decodeName for whole names. The first
 * test walks every byte from 1 to 255. It requires each to have a non-null character of its own,
 * with no character shared by two bytes, and to map back to the same byte. Parameterized tests pin
 * known pairs and list characters that must be refused, both alone and inside a name. The last
 * test round-trips one mixed name and the empty name.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "charset.h"

namespace dunmarrow {
namespace {

// Upper-case hex of VALUE, padded with zeros to at least DIGITS places, for failure messages and
// test names: hex(0x8D, 2) gives "8D", and hex(0x1F600, 4) gives "1F600", since the width is only
// a minimum.
std::string hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

TEST(records_NameCharset, EveryByteHasItsOwnCharacterAndBack) {
    std::map<char32_t, int> byteOf;
    for (int byte = 1; byte <= 255; ++byte) {
        const char32_t character = characterFromByte(static_cast<std::uint8_t>(byte));
        EXPECT_NE(character, U'\0') << "byte " << byte;
        // emplace keeps the first byte stored for a character, so on a clash where->second is the
        // earlier byte and both bytes can be reported.
        const auto [where, fresh] = byteOf.emplace(character, byte);
        EXPECT_TRUE(fresh) << "bytes " << where->second << " and " << byte << " share U+"
                           << std::hex << static_cast<unsigned>(character);
        EXPECT_EQ(byteFromCharacter(character), byte) << "byte " << byte;
    }
    // Byte 0 is outside the loop because it maps to the null character, which the loop forbids for
    // every other byte.
    EXPECT_EQ(characterFromByte(0), U'\0');
}

struct Pair {
    std::uint8_t byte;
    char32_t character;
};

void PrintTo(const Pair& pair, std::ostream* out) {
    *out << "byte " << hex(pair.byte, 2);
}

class KnownPairTest : public ::testing::TestWithParam<Pair> {};

TEST_P(KnownPairTest, MapsBothWays) {
    EXPECT_EQ(characterFromByte(GetParam().byte), GetParam().character);
    EXPECT_EQ(byteFromCharacter(GetParam().character), GetParam().byte);
}

INSTANTIATE_TEST_SUITE_P(
    records, KnownPairTest,
    ::testing::Values(Pair{0x01, 0x0001}, Pair{0x41, U'A'}, Pair{0x7F, 0x007F}, Pair{0xA0, 0x00A0},
                      Pair{0xE9, 0x00E9}, Pair{0xFF, 0x00FF},
                      // The five bytes Windows-1252 leaves unassigned.
                      Pair{0x81, 0x0081}, Pair{0x8D, 0x008D}, Pair{0x8F, 0x008F},
                      Pair{0x90, 0x0090}, Pair{0x9D, 0x009D},
                      // The rest of 0x80..0x9F.
                      Pair{0x80, 0x20AC}, Pair{0x82, 0x201A}, Pair{0x83, 0x0192},
                      Pair{0x84, 0x201E}, Pair{0x85, 0x2026}, Pair{0x86, 0x2020},
                      Pair{0x87, 0x2021}, Pair{0x88, 0x02C6}, Pair{0x89, 0x2030},
                      Pair{0x8A, 0x0160}, Pair{0x8B, 0x2039}, Pair{0x8C, 0x0152},
                      Pair{0x8E, 0x017D}, Pair{0x91, 0x2018}, Pair{0x92, 0x2019},
                      Pair{0x93, 0x201C}, Pair{0x94, 0x201D}, Pair{0x95, 0x2022},
                      Pair{0x96, 0x2013}, Pair{0x97, 0x2014}, Pair{0x98, 0x02DC},
                      Pair{0x99, 0x2122}, Pair{0x9A, 0x0161}, Pair{0x9B, 0x203A},
                      Pair{0x9C, 0x0153}, Pair{0x9E, 0x017E}, Pair{0x9F, 0x0178}),
    [](const auto& info) { return "byte" + hex(info.param.byte, 2); });

class NoByteTest : public ::testing::TestWithParam<char32_t> {};

TEST_P(NoByteTest, IsRefused) {
    EXPECT_EQ(byteFromCharacter(GetParam()), std::nullopt);
    // The refused character follows "Ab", so a refusal can come only from that character and not
    // from an empty name.
    const std::u32string name = U"Ab" + std::u32string(1, GetParam());
    EXPECT_EQ(encodeName(name), std::nullopt);
}

// U+0080 and U+009F have no byte: 0x80 and 0x9F stand for other characters.
INSTANTIATE_TEST_SUITE_P(records, NoByteTest,
                         ::testing::Values(0x0000, 0x0080, 0x009F, 0x0100, 0x20AD, 0xFFFD, 0x4E2D,
                                           0x1F600, 0x110000),
                         [](const auto& info) { return "U" + hex(info.param, 4); });

TEST(records_NameCharset, NamesRoundTripThroughTheirBytes) {
    // U+0081 passes through as byte 0x81, while U+20AC and U+0178 take bytes 0x80 and 0x9F, as in
    // the pairs above.
    const std::u32string name = U"Zo\u00EB \u20AC\u0178\u0081\u00FF";
    const std::optional<std::string> bytes = encodeName(name);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, "Zo\xEB \x80\x9F\x81\xFF");
    EXPECT_EQ(decodeName(*bytes), name);
    // An empty name encodes to an empty string, not to nullopt.
    EXPECT_EQ(encodeName(U""), std::string());
}

}  // namespace
}  // namespace dunmarrow
