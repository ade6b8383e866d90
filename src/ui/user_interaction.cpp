#include "user_interaction.h"

#include <QFileDialog>

#include "window_texts.h"

namespace dunmarrow {

DesktopInteraction::DesktopInteraction(QWidget* parent) : parent_(parent) {}

QFileDialog* DesktopInteraction::fileDialog() {
    if (fileDialog_ == nullptr) {
        fileDialog_ = new QFileDialog(parent_, texts::kOpenDialogTitle);
        fileDialog_->setObjectName(QStringLiteral("filedlg"));
        fileDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        fileDialog_->setFileMode(QFileDialog::ExistingFile);
        fileDialog_->setNameFilters(texts::characterFileFilters());
        fileDialog_->selectNameFilter(texts::characterFileFilters().constFirst());
    }
    return fileDialog_;
}

QString DesktopInteraction::chooseCharacterFile() {
    QFileDialog* dialog = fileDialog();
    if (dialog->exec() != QDialog::Accepted) {
        return {};
    }
    const QStringList chosen = dialog->selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.constFirst();
}

void DesktopInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                     const QString& details) {
    QMessageBox box(icon, texts::kProgramTitle, text, QMessageBox::Ok, parent_);
    box.setDetailedText(details);
    box.exec();
}

QDate DesktopInteraction::today() const {
    return QDate::currentDate();
}

}  // namespace dunmarrow
