#pragma once

#include <QDate>
#include <QMessageBox>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "character_file.h"

class QWidget;

namespace dunmarrow {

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

// Makes the interaction of a window, given the window, which its dialogs are modal to.
using InteractionMaker = std::function<std::unique_ptr<UserInteraction>(QWidget* window)>;

}  // namespace dunmarrow
