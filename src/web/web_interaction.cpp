/*
 * Answers the window's questions in a web page, by handing them to the browser's picker, the
 * shared message box and the clock.
 */
#include "web_interaction.h"

#include "browser_files.h"
#include "message_box.h"

namespace dunmarrow::web {

void WebInteraction::chooseCharacterFile(Chosen chosen) {
    pickCharacterFile(std::move(chosen));
}

void WebInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                 const QString& details, Closed closed) {
    showMessageBox(icon, text, details, nullptr, std::move(closed));
}

QDate WebInteraction::today() const {
    return QDate::currentDate();
}

}  // namespace dunmarrow::web
