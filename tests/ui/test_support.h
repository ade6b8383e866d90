#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include "user_interaction.h"

// Answers the window's questions from a script and remembers every message it was shown.
class ScriptedInteraction : public UserInteraction {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString text;
        QString details;
        bool busyPointerShown;  // whether the busy pointer was still up while it showed
    };

    QStringList fileChoices;  // answered in order; an exhausted script cancels
    QList<Message> messages;
    QDate date{2026, 12, 12};

    QString chooseCharacterFile() override {
        return fileChoices.isEmpty() ? QString() : fileChoices.takeFirst();
    }
    void showMessage(QMessageBox::Icon icon, const QString& text, const QString& details) override;
    QDate today() const override { return date; }
};

// Character files made in a temporary folder, byte by byte.
class FixtureFolder {
public:
    QString path(const QString& name) const { return dir_.filePath(name); }

    // Writes the bytes to a file of the folder and returns its path.
    QString write(const QString& name, const QByteArray& bytes) const;
    static QByteArray read(const QString& path);

private:
    QTemporaryDir dir_;
};

// A record of the given size whose every byte is distinct from its neighbours, so that a write
// to a byte the editor does not own shows up.
QByteArray patternedRecord(int size);

// Stores little-endian values into a record.
void putInt16(QByteArray& bytes, int offset, qint16 value);
void putInt32(QByteArray& bytes, int offset, qint32 value);

// The widget of the window with that object name.
template <typename Widget>
Widget* child(QWidget* window, const QString& name) {
    return window->findChild<Widget*>(name);
}

// The object names of every field that holds part of the character, column by column: name, the
// six numbers, the eight item lists, the eight uses counts.
const QStringList& characterFieldNames();

// The texts those fields show, in the same order.
QStringList characterFieldTexts(QWidget* window);

// What one of those fields shows: a line's text, or the text of a list's entry.
QString fieldText(QWidget* window, const QString& name);

// Everything of the window that shows or holds the character, one line each: every field's
// text, every list's entries and selection, whether each uses count can be edited, and the
// colour of the uses heading. Two of them differ wherever the window changed.
QStringList windowState(QWidget* window);
