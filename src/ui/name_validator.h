#pragma once

#include <QValidator>

namespace dunmarrow {

// Accepts only names that the name rule (name_rule.h) lets a character file store.
class NameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace dunmarrow
