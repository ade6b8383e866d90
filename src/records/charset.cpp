/*
 * Converts name bytes to Unicode characters and back by a one-to-one mapping in which only bytes
 * 0x80..0x9F differ from their own code point; those are looked up in a 32-entry table. decodeName
 * and encodeName apply these per-byte conversions to whole names, and encoding fails as a whole
 * when any character has no byte.
 */
#include "charset.h"

#include <array>

namespace dunmarrow {
namespace {

// Characters of bytes 0x80..0x9F. The five bytes Windows-1252 leaves unassigned keep the
// control character of the same value.
constexpr std::array<char32_t, 32> kCharactersOf80To9F{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::uint8_t kRangeStart = 0x80;
constexpr std::uint8_t kRangeEnd = 0x9F;

}  // namespace

char32_t characterFromByte(std::uint8_t byte) {
    if (byte >= kRangeStart && byte <= kRangeEnd) {
        return kCharactersOf80To9F[byte - kRangeStart];
    }
    return byte;
}

std::optional<std::uint8_t> byteFromCharacter(char32_t character) {
    // Zero is refused first because it would otherwise pass the below-0x80 test and yield the
    // terminator byte.
    if (character == 0) {
        return std::nullopt;
    }
    // U+0081 is not caught here. It falls through to the table search, which finds it at index 1
    // and returns 0x81, and the same search maps U+20AC to 0x80.
    if (character < kRangeStart || (character > kRangeEnd && character <= 0xFF)) {
        return static_cast<std::uint8_t>(character);
    }
    for (std::size_t i = 0; i < kCharactersOf80To9F.size(); ++i) {
        if (kCharactersOf80To9F[i] == character) {
            return static_cast<std::uint8_t>(kRangeStart + i);
        }
    }
    return std::nullopt;
}

std::u32string decodeName(std::string_view bytes) {
    std::u32string name;
    name.reserve(bytes.size());
    for (const char byte : bytes) {
        name.push_back(characterFromByte(static_cast<std::uint8_t>(byte)));
    }
    return name;
}

std::optional<std::string> encodeName(std::u32string_view name) {
    std::string bytes;
    bytes.reserve(name.size());
    for (const char32_t character : name) {
        const auto byte = byteFromCharacter(character);
        if (!byte) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(*byte));
    }
    return bytes;
}

}  // namespace dunmarrow
