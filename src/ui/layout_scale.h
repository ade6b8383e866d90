#pragma once

#include <QSize>
#include <QStringList>

class QLineEdit;
class QWidget;

namespace dunmarrow {

// The form is drawn for a small dialog font: every control's position and size in the form is
// its size at that font. These scale the whole form by one factor, so that with the font in use
// every caption, every item name and the widest name still fit, and the proportions hold.

// The smallest factor, at least 1, at which the children of the form fit their texts.
// itemNames are the texts the item lists must show, and nameField, a line edit of the form,
// the widest of them.
double requiredLayoutScale(const QWidget* form, const QStringList& itemNames,
                           const QLineEdit* nameField);

// Moves and resizes every child of the form, and fixes the form's own size, to the factor
// times the size the form was designed with. Can be called again with another factor.
void applyLayoutScale(QWidget* form, QSize designSize, double scale);

}  // namespace dunmarrow
