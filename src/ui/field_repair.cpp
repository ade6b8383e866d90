/*
 * Puts each numeric field's text into a form that can be saved, working through the fields in the
 * order given and changing each field on its own.
 */
#include "field_repair.h"

#include <QLineEdit>

void repairNumericFields(std::span<const NumericField> fields) {
    for (const NumericField& numeric : fields) {
        // The test runs first, so a text replaced by "0" is read again below as 0 and never counts
        // as above the largest value.
        if (!dunmarrow::isNumeric(numeric.field->text().toStdString())) {
            numeric.field->setText(QStringLiteral("0"));
        }
        const auto largest = dunmarrow::largestValue(numeric.width);
        const auto value = dunmarrow::numericValue(numeric.field->text().toStdString());
        // Only the upper limit is applied; a number below the smallest value of its width stays as
        // typed.
        if (value && *value > static_cast<double>(largest)) {
            numeric.field->setText(QString::number(largest));
        }
    }
}
