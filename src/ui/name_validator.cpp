/*
 * Each edit is judged whole: text the name rule rejects is refused, never kept as unfinished.
 */
#include "name_validator.h"

#include "name_rule.h"

namespace dunmarrow {

QValidator::State NameValidator::validate(QString& input, int& /*position*/) const {
    return checkName(input.toStdU32String()).ok() ? Acceptable : Invalid;
}

}  // namespace dunmarrow
