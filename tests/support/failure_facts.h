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
// The system's number for the failure behind a file error (0 when none), and its words.
inline int systemCode(const FileError& error) {
    return error.system ? error.system->code : 0;
}
inline std::string systemWords(const FileError& error) {
    return error.system ? error.system->message : std::string();
}

// The failed step on the file of a load's or a save's result; nothing when it succeeded or the
// character was refused.
template <typename Value>
const FileError* fileErrorOf(const Result<Value, Failure>& result) {
    return result.ok() ? nullptr : fileErrorIn(result.error());
}

inline void PrintTo(const FileError& error, std::ostream* out) {
    *out << "file error kind " << static_cast<int>(error.kind) << ", system error "
         << systemCode(error) << " (" << systemWords(error) << ")";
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
