#include "name_validator.h"

#include "charset.h"

namespace dunmarrow {

QValidator::State NameValidator::validate(QString& input, int& /*position*/) const {
    for (const char32_t character : input.toUcs4()) {
        if (!byteFromCharacter(character)) {
            return Invalid;
        }
    }
    return Acceptable;
}

}  // namespace dunmarrow
