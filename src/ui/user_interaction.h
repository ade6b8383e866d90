#pragma once

#include <QDate>
#include <QMessageBox>
#include <QString>

class QFileDialog;
class QWidget;

namespace dunmarrow {

// Everything the window asks of the person in front of it: the file to open, the messages it
// shows, and today's date. Tests substitute their own answers.
class UserInteraction {
public:
    virtual ~UserInteraction() = default;

    // The full path of the character file chosen, or an empty text when the choice was cancelled.
    virtual QString chooseCharacterFile() = 0;

    // A modal message with the program's title, one OK button and the given icon. The details,
    // when not empty, can be unfolded under the message.
    virtual void showMessage(QMessageBox::Icon icon, const QString& text,
                             const QString& details = {}) = 0;

    virtual QDate today() const = 0;
};

// The real dialogs. The file dialog is created once and reused; each time it opens in the folder
// of the file chosen last (the home folder before any), with an empty name and the first filter.
class DesktopInteraction : public UserInteraction {
public:
    explicit DesktopInteraction(QWidget* parent);
    ~DesktopInteraction() override;

    DesktopInteraction(const DesktopInteraction&) = delete;
    DesktopInteraction& operator=(const DesktopInteraction&) = delete;

    QString chooseCharacterFile() override;
    void showMessage(QMessageBox::Icon icon, const QString& text,
                     const QString& details = {}) override;
    QDate today() const override;

    // The file dialog, made on first use and kept for the program's life.
    QFileDialog* fileDialog();

    // Puts the file dialog in the state it opens in: the folder, an empty name, the first filter.
    void prepareFileDialog();

private:
    QWidget* parent_;
    QFileDialog* fileDialog_ = nullptr;
    QString lastFolder_;  // the folder of the file chosen last; empty before any
};

}  // namespace dunmarrow
