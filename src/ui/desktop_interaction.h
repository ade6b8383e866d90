#pragma once

#include <QString>

#include "user_interaction.h"

class QFileDialog;
class QWidget;

namespace dunmarrow {

// The real dialogs, each opened modal to the window. The file dialog is created once and reused;
// each time it opens in the folder of the file chosen last (the home folder before any), with an
// empty name and the first filter.
class DesktopInteraction : public UserInteraction {
public:
    explicit DesktopInteraction(QWidget* parent);
    ~DesktopInteraction() override;

    DesktopInteraction(const DesktopInteraction&) = delete;
    DesktopInteraction& operator=(const DesktopInteraction&) = delete;

    void chooseCharacterFile(Chosen chosen) override;
    void showMessage(QMessageBox::Icon icon, const QString& text, const QString& details,
                     Closed closed) override;
    QDate today() const override;

    // The file dialog, made on first use and kept for the program's life.
    QFileDialog* fileDialog();

    // Puts the file dialog in the state it opens in: the folder, an empty name, the first filter.
    void prepareFileDialog();

private:
    QWidget* parent_;
    QFileDialog* fileDialog_ = nullptr;
    Chosen chosen_;       // the completion of the choice the dialog is open for
    QString lastFolder_;  // the folder of the file chosen last; empty before any
};

}  // namespace dunmarrow
