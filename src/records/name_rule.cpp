#include "name_rule.h"

#include "character.h"
#include "charset.h"

namespace dunmarrow {

std::optional<NameProblem> nameProblem(std::u32string_view name) {
    if (name.size() > kMaxNameBytes) {
        return NameProblem{NameProblem::Kind::TooLong, name.size()};
    }
    for (const char32_t letter : name) {
        if (!byteFromCharacter(letter)) {
            return NameProblem{NameProblem::Kind::NoByteFor, 0, letter};
        }
    }
    return std::nullopt;
}

std::optional<NameProblem> nameProblemOfBytes(std::string_view bytes) {
    // Every byte but 0 is a character, and 0 reads as U+0000, which has no byte.
    return nameProblem(decodeName(bytes));
}

}  // namespace dunmarrow
