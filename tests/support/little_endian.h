#pragma once

#include <cstddef>
#include <cstdint>

// Numbers as the character files store them: little-endian two's complement, in byte strings of
// any kind (std::vector<unsigned char>, std::string, QByteArray).

namespace dunmarrow::testing {

// Stores the value's lowest width bytes at the offset, least significant first; bytes that lie
// beyond the end of the string are left out.
template <typename ByteString>
void putLittleEndian(ByteString& bytes, std::size_t offset, std::size_t width, std::int64_t value) {
    using Index = decltype(bytes.size());
    using Byte = typename ByteString::value_type;
    const auto raw = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < width && offset + i < static_cast<std::size_t>(bytes.size()); ++i) {
        bytes[static_cast<Index>(offset + i)] = static_cast<Byte>((raw >> (8 * i)) & 0xFF);
    }
}

// The signed number of width bytes (1 to 4) stored at the offset.
template <typename ByteString>
std::int64_t readLittleEndian(const ByteString& bytes, std::size_t offset, std::size_t width) {
    using Index = decltype(bytes.size());
    std::uint64_t raw = 0;
    for (std::size_t i = 0; i < width; ++i) {
        raw |= std::uint64_t{static_cast<unsigned char>(bytes[static_cast<Index>(offset + i)])}
               << (8 * i);
    }
    const std::uint64_t sign = std::uint64_t{1} << (8 * width - 1);
    return static_cast<std::int64_t>(raw ^ sign) - static_cast<std::int64_t>(sign);
}

}  // namespace dunmarrow::testing
