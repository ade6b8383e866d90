#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace dunmarrow {

// Shows a message box with the program's title, one OK button, the icon and the text shown as
// plain text, whatever it holds; the details, when not empty, can be unfolded under it. It is
// modal to the parent's window, or without a parent to the whole program, and returns at once;
// once the box is closed, `closed` (when given) is called and the box deletes itself.
void showMessageBox(QMessageBox::Icon icon, const QString& text, const QString& details,
                    QWidget* parent, std::function<void()> closed);

}  // namespace dunmarrow
