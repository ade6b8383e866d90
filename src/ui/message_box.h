#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace dunmarrow {

// A message box with the program's title, one OK button, the icon and the text shown as plain
// text, whatever it holds; the details, when not empty, can be unfolded under it. It deletes
// itself once closed. Not yet shown.
QMessageBox* makeMessageBox(QMessageBox::Icon icon, const QString& text, const QString& details,
                            QWidget* parent);

}  // namespace dunmarrow
