#include "name_rule.h"

#include "character.h"
#include "charset.h"

namespace dunmarrow {

Result<Done, NameProblem> checkName(std::u32string_view name) {
    if (name.size() > kMaxNameBytes) {
        return NameProblem{NameProblem::Kind::TooLong, name.size()};
    }
    for (const char32_t letter : name) {
        if (!byteFromCharacter(letter)) {
            return NameProblem{NameProblem::Kind::NoByteFor, 0, letter};
        }
    }
    return Done{};
}

Result<Done, NameProblem> checkNameBytes(std::string_view bytes) {
    // Every byte but 0 is a character, and 0 reads as U+0000, which has no byte.
    return checkName(decodeName(bytes));
}

}  // namespace dunmarrow
