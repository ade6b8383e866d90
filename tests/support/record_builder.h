#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "field_facts.h"
#include "format_facts.h"
#include "little_endian.h"

// Character records built byte by byte from the format's facts, over filler bytes the caller
// chooses, in byte strings of any kind (std::vector<unsigned char>, std::string, QByteArray).
// A string shorter than the record holds the part of it that fits; one longer keeps its tail.

namespace dunmarrow::testing {

// Writes the name at the start of the record, with a 0 byte after it when it is shorter than the
// name field. A name longer than the field throws std::length_error.
template <typename ByteString>
void putName(ByteString& bytes, std::string_view name) {
    if (name.size() > kNameFieldBytes) {
        throw std::length_error("a name longer than the name field");
    }
    using Index = decltype(bytes.size());
    using Byte = typename ByteString::value_type;
    const std::size_t end = std::min(name.size() + 1, kNameFieldBytes);
    for (std::size_t i = 0; i < end && i < static_cast<std::size_t>(bytes.size()); ++i) {
        bytes[static_cast<Index>(i)] = static_cast<Byte>(i < name.size() ? name[i] : '\0');
    }
}

// Writes a number, an item code or a uses count where a file of the game keeps it; game 2's byte
// after an item code becomes 0, as the game saves it, when clearByteAfterItem is set. A uses
// count of game 1 is nowhere.
template <typename ByteString>
void putField(ByteString& bytes, const GameFormat& format, const FieldFact& field,
              std::int64_t value, bool clearByteAfterItem = true) {
    const std::optional<std::size_t> offset = field.offset(format);
    if (!offset || field.holds == Holds::Name) {
        return;
    }
    putLittleEndian(bytes, *offset, field.width, value);
    if (field.holds == Holds::ItemCode && format.clearsByteAfterItem && clearByteAfterItem) {
        putLittleEndian(bytes, *offset + 1, 1, 0);
    }
}

// A character to write into a record; what is not given is left as the filler's bytes.
struct RecordContent {
    std::optional<std::string> name{};
    std::optional<std::int16_t> hitPointsMax{}, hitPointsCurrent{}, spellPointsCurrent{},
        spellPointsMax{};
    std::optional<std::int32_t> experience{}, gold{};
    std::array<std::optional<std::uint8_t>, kItemSlots> items{};  // slot 1 at [0]
    std::array<std::optional<std::uint8_t>, kItemSlots> uses{};   // game 2 only
    // Game 2: each item code given comes with the 0 byte the game saves after it.
    bool clearByteAfterItem = true;
};

// Writes the content over the bytes, at the game's offsets.
template <typename ByteString>
void writeRecord(ByteString& bytes, const GameFormat& format, const RecordContent& content) {
    if (content.name) {
        putName(bytes, *content.name);
    }
    const auto put = [&](const FieldFact& field, const auto& value) {
        if (value) {
            putField(bytes, format, field, *value, content.clearByteAfterItem);
        }
    };
    put(fieldFact(Field::Experience), content.experience);
    put(fieldFact(Field::Gold), content.gold);
    put(fieldFact(Field::HitPointsMax), content.hitPointsMax);
    put(fieldFact(Field::HitPointsCurrent), content.hitPointsCurrent);
    put(fieldFact(Field::SpellPointsMax), content.spellPointsMax);
    put(fieldFact(Field::SpellPointsCurrent), content.spellPointsCurrent);
    for (int slot = 1; slot <= kItemSlots; ++slot) {
        put(itemFact(slot), content.items[static_cast<std::size_t>(slot - 1)]);
        put(usesFact(slot), content.uses[static_cast<std::size_t>(slot - 1)]);
    }
}

}  // namespace dunmarrow::testing
