#include "web_interaction.h"

#include "browser_files.h"
#include "message_box.h"

namespace dunmarrow::web {

void WebInteraction::chooseCharacterFile(Chosen chosen) {
    pickCharacterFile(std::move(chosen));
}

void WebInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                 const QString& details, Closed closed) {
    QMessageBox* box = makeMessageBox(icon, text, details, nullptr);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] {
        if (closed) {
            closed();
        }
    });
    box->show();
}

QDate WebInteraction::today() const {
    return QDate::currentDate();
}

}  // namespace dunmarrow::web
