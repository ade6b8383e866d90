#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dunmarrow {

// Names are stored one byte per character in Windows-1252. Its five unassigned bytes (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of the same value, so every byte
// 1..255 has exactly one character and every such character exactly one byte. Byte 0 ends a
// name and is no character.

// The character of a name byte; byte 0 gives U+0000.
char32_t characterFromByte(std::uint8_t byte);

// The byte of a character, or nothing when the character has no byte (U+0000 included).
std::optional<std::uint8_t> byteFromCharacter(char32_t character);

std::u32string decodeName(std::string_view bytes);

// The bytes of a name, or nothing when one of its characters has no byte.
std::optional<std::string> encodeName(std::u32string_view name);

}  // namespace dunmarrow
