#pragma once

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "character_form.h"
#include "faulty_file_access.h"
#include "field_facts.h"
#include "format_facts.h"
#include "game.h"
#include "main_window.h"
#include "record_builder.h"
#include "user_interaction.h"

class QComboBox;
class QLineEdit;

Q_DECLARE_METATYPE(dunmarrow::Game)
Q_DECLARE_METATYPE(std::optional<dunmarrow::Game>)
Q_DECLARE_METATYPE(dunmarrow::testing::Field)

namespace dunmarrow {

// How QCOMPARE shows a game, or none.
char* toString(Game game);
char* toString(const std::optional<Game>& game);

}  // namespace dunmarrow

using dunmarrow::testing::Field;  // a field of the left column
using dunmarrow::testing::Holds;
using dunmarrow::testing::RecordContent;

// Answers the window's questions from a script and remembers every message it was shown.
class ScriptedInteraction : public dunmarrow::UserInteraction {
public:
    struct Message {
        QMessageBox::Icon icon;
        QString text;
        QString details;
        bool busyPointerShown;  // whether the busy pointer was still up while it showed
    };

    QStringList fileChoices;  // answered in order; an empty path or an exhausted script cancels
    QList<Message> messages;
    QDate date{2026, 12, 12};

    // Answered at once, as a user who knows what to choose and reads every message at once.
    void chooseCharacterFile(Chosen chosen) override;
    void showMessage(QMessageBox::Icon icon, const QString& text, const QString& details,
                     Closed closed) override;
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
    // The game whose item names the form's lists show: none before the first.
    std::optional<dunmarrow::Game> game() const;
    // Puts a text into a field, as a program does, past any validator.
    void setText(Field field, const QString& text) const;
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

// ---- Character files ---------------------------------------------------------------------

// A record of the given size whose every byte is distinct from its neighbours, so that a write
// to a byte the editor does not own shows up.
QByteArray patternedRecord(int size);

// A file of a game: the record, then extraBytes more, over bytes that are all 0 or, when
// patterned, distinct from their neighbours; with the content written at the game's offsets
// (record_builder.h).
QByteArray characterRecord(const dunmarrow::testing::GameFormat& format,
                           const RecordContent& content, int extraBytes = 0, bool patterned = true);

// ---- The window's widgets ----------------------------------------------------------------

// The widget of the window with that object name.
template <typename Widget>
Widget* child(QWidget* window, const QString& name) {
    return window->findChild<Widget*>(name);
}

// One field of the window that holds part of the character, as the window's design gives it.
struct WindowField {
    const dunmarrow::testing::FieldFact* fact;  // what it holds, and where the file keeps it
    QString name;                               // its object name
    QString caption;         // the text of its label, or of its slot's label for a uses count
    QString label;           // the object name of its label; none for a uses count
    QString accessibleName;  // what a screen reader calls it
    int tabPosition;         // its place in the order the Tab key walks, from 0
    QRect geometry;          // at unit scale, in the form
    QRect labelGeometry;
};

// Every field, column by column: the name, the six numbers as the left column shows them, the
// eight item lists, the eight uses counts.
const std::vector<WindowField>& windowFields();

const WindowField& windowField(Field field);
const WindowField& itemListField(int slot);  // slot 1 to 8
const WindowField& usesField(int slot);      // slot 1 to 8

// The six number fields, in the order of the left column.
std::vector<const WindowField*> numberFields();

// The other widgets of the window that tests look at.
inline const QString kUsesHeading = QStringLiteral("lblItemExtra");
inline const QString kBanner = QStringLiteral("imgBanner");
inline const QString kForm = QStringLiteral("centralwidget");

QLineEdit* lineOf(QWidget* window, Field field);
QComboBox* itemListOf(QWidget* window, int slot);
QLineEdit* usesOf(QWidget* window, int slot);

// The object names of every field, in the order of windowFields().
QStringList characterFieldNames();

// The texts those fields show, in the same order.
QStringList characterFieldTexts(QWidget* window);

// What one of those fields shows: a line's text, or the text of a list's entry.
QString fieldText(QWidget* window, const QString& name);
QString fieldText(QWidget* window, Field field);

// Everything of the window that shows or holds the character, one line each: every field's
// text, every list's entries and selection, whether each uses count can be edited, and the
// colour of the uses heading. Two of them differ wherever the window changed.
QStringList windowState(QWidget* window);
