#pragma once

#include <QDate>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

#include "character_file.h"

class QFileDialog;
class QWidget;

namespace dunmarrow {

// A message box with the program's title, one OK button, the icon and the text shown as plain
// text, whatever it holds; the details, when not empty, can be unfolded under it. It deletes
// itself once closed. Not yet shown.
QMessageBox* makeMessageBox(QMessageBox::Icon icon, const QString& text, const QString& details,
                            QWidget* parent);

// Everything the window asks of the person in front of it: the file to open, the messages it
// shows, and today's date. Each question is asked without waiting for its answer, which comes
// through a completion, called once: at once or while the program goes on with its events.
// Tests substitute their own answers.
class UserInteraction {
public:
    using Chosen = std::function<void(const std::optional<CharacterFile>&)>;
    using Closed = std::function<void()>;

    virtual ~UserInteraction() = default;

    // Asks for a character file; `chosen` gets it, or nothing when the choice was cancelled.
    virtual void chooseCharacterFile(Chosen chosen) = 0;

    // A message modal to the window, with the program's title, one OK button and the given icon;
    // `closed` is called once it is closed. The details, when not empty, can be unfolded under
    // the message.
    virtual void showMessage(QMessageBox::Icon icon, const QString& text, const QString& details,
                             Closed closed) = 0;

    virtual QDate today() const = 0;
};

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
