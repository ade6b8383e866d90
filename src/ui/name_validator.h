#pragma once

#include <QValidator>

namespace dunmarrow {

// Accepts only texts whose every character can be stored in a character file's name.
class NameValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};

}  // namespace dunmarrow
