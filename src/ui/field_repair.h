#pragma once

#include <span>

#include "number.h"

class QLineEdit;

// A numeric field and the width of the number it is stored as.
struct NumericField {
    QLineEdit* field;
    dunmarrow::NumberWidth width;
};

// Puts numeric fields into a form that can be saved, in the given order, each on its own: a
// text that is not a number becomes "0", and a number above the largest value of its width
// becomes that value. Nothing else is changed and nothing is reported.
void repairNumericFields(std::span<const NumericField> fields);
