#pragma once

#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <variant>

#include "codec.h"

namespace dunmarrow {

// The facts of a failure on one line, for a test's or a fuzz target's report; the words the
// window shows are tested on their own.
inline void PrintTo(const FileError& error, std::ostream* out) {
    *out << "file error kind " << static_cast<int>(error.kind) << ", system error "
         << error.systemError << " (" << error.systemMessage << ")";
    if (error.progress) {
        *out << ", " << error.progress->done << " of " << error.progress->total << " bytes";
    }
    *out << (error.fileMayBeChanged ? ", file may be changed" : "");
}

inline void PrintTo(const NameProblem& problem, std::ostream* out) {
    *out << "name problem kind " << static_cast<int>(problem.kind) << ", length " << problem.length
         << ", letter U+" << std::hex << static_cast<std::uint32_t>(problem.letter) << std::dec;
}

inline void PrintTo(const ItemCodeProblem& problem, std::ostream* out) {
    *out << "item slot " << problem.slot << " holds code " << problem.code;
}

inline void PrintTo(const CharacterProblem& problem, std::ostream* out) {
    std::visit([&](const auto& facts) { PrintTo(facts, out); }, problem);
}

inline std::string factsOf(const Failure& failure) {
    std::ostringstream out;
    std::visit([&](const auto& facts) { PrintTo(facts, &out); }, failure);
    return out.str();
}

}  // namespace dunmarrow
