#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "character_form.h"
#include "faulty_file_access.h"
#include "main_window.h"
#include "user_interaction.h"

// Answers the window's questions from a script and remembers every message it was shown.
class ScriptedInteraction : public dunmarrow::UserInteraction {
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

// A window of the editor that answers from a script, and a folder for its files: what every
// test of the window starts from. The commands are given through the menu, as a user gives them.
struct WindowFixture {
    WindowFixture();

    ScriptedInteraction* script;  // owned by the window
    std::unique_ptr<dunmarrow::MainWindow> window;
    FixtureFolder files;

    // The window's form.
    dunmarrow::CharacterForm& form() const;
    // The game whose item names the form's lists show: 0 before the first, then 1 or 2.
    int game() const;
    // Chooses the menu entry with that object name.
    void trigger(const QString& action) const;
    // Chooses Open, and the path in its dialog; an empty path cancels the dialog.
    void open(const QString& path) const;
    void save() const { trigger(QStringLiteral("mnuSave")); }
};

// What every test class of the window derives from: a fresh window before each test function,
// removed after it, when no busy pointer may be left up.
class WindowTestCase : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<WindowFixture> editor_;

protected slots:
    void init();
    void cleanup();
};

// A path as the messages show it to a user of this system: with back slashes on Windows.
QString shownPath(QString path);

// The message a file that cannot be loaded gives, word for word.
extern const QString kLoadFailure;

// Makes the fake note, at each file call, the shape of the override pointer then shown (-1 for
// none), to check that the busy pointer is up while a file is read.
void recordPointerAtEachCall(dunmarrow::testing::FaultyFileAccess& files, QList<int>& pointers);

// A column "game" of a table of test data, with a row for game 1 and one for game 2.
void addGameRows();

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
