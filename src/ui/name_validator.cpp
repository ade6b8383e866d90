#include "name_validator.h"

#include "name_rule.h"

namespace dunmarrow {

QValidator::State NameValidator::validate(QString& input, int& /*position*/) const {
    return nameProblem(input.toStdU32String()) ? Invalid : Acceptable;
}

}  // namespace dunmarrow
