#pragma once

#include <cstddef>
#include <string_view>

#include "result.h"

namespace dunmarrow {

// Why a name cannot be stored in a character file. A name takes one byte per character
// (charset.h), so its length in characters is its length in bytes.
struct NameProblem {
    enum class Kind {
        TooLong,    // length: the name's length, above kMaxNameBytes
        NoByteFor,  // letter: the first character that has no byte; U+0000 stands for a 0 byte,
                    // which would end the name early
    };
    Kind kind = Kind::TooLong;
    std::size_t length = 0;
    char32_t letter = 0;

    bool operator==(const NameProblem&) const = default;
};

// The one rule for a name, whether typed or about to be written: at most kMaxNameBytes
// characters, each of which has a byte. Done when the name can be stored, else what breaks it.
Result<Done, NameProblem> checkName(std::u32string_view name);

// The same rule for a name already in the file's bytes.
Result<Done, NameProblem> checkNameBytes(std::string_view bytes);

}  // namespace dunmarrow
