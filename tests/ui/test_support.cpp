/*
 * Gives the window tests a main window whose questions to the user are answered from a script,
 * plus helpers to reach and read its character fields. WindowFixture builds the window with a
 * factory that hands it a ScriptedInteraction and keeps a raw pointer to it. Tests queue file
 * choices in that script and read back the messages it recorded, and they give commands by
 * triggering menu actions by object name. WindowTestCase makes a fresh fixture before each test
 * function, destroys it afterwards and then checks that no override cursor is left. The field
 * table is built once and indexed by position, so Field values, item slots and uses slots map to
 * fixed offsets in it.
 */
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "product.h"
#include "system_path.h"

void ScriptedInteraction::chooseCharacterFile(Chosen chosen) {
    // Choices are taken from the front, so they are answered in queue order. An exhausted queue
    // gives an empty path, which cancels just as an empty entry does.
    const QString path = fileChoices.isEmpty() ? QString() : fileChoices.takeFirst();
    if (path.isEmpty()) {
        chosen(std::nullopt);
    } else {
        chosen(dunmarrow::CharacterFile{path, dunmarrow::systemPath(path)});
    }
}

void ScriptedInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                      const QString& details, Closed closed) {
    // The override cursor is sampled before closed runs, so the record tells whether the busy
    // pointer was still up while the message showed.
    messages.append({icon, text, details, QGuiApplication::overrideCursor() != nullptr});
    // closed may be empty; when it is set it runs before returning, as if the user dismissed the
    // message at once.
    if (closed) {
        closed();
    }
}

WindowFixture::WindowFixture() {
    // The window calls this factory for its interaction and owns what it returns. script is set
    // only when that call happens, and open() dereferences it.
    window = std::make_unique<dunmarrow::MainWindow>([this](QWidget*) {
        auto answers = std::make_unique<ScriptedInteraction>();
        script = answers.get();
        return answers;
    });
}

dunmarrow::CharacterForm& WindowFixture::form() const {
    return *window->findChild<dunmarrow::CharacterForm*>();
}

std::optional<dunmarrow::Game> WindowFixture::game() const {
    return form().game();
}

void WindowFixture::setText(Field field, const QString& text) const {
    lineOf(window.get(), field)->setText(text);
}

void WindowFixture::trigger(const QString& action) const {
    QAction* entry = window->findChild<QAction*>(action);
    if (entry == nullptr) {
        // qFatal ends the whole test run, so a misspelt action name cannot pass unnoticed.
        qFatal("the window has no action %s", qPrintable(action));
    }
    entry->trigger();
}

void WindowFixture::open(const QString& path) const {
    script->fileChoices << path;
    trigger(QStringLiteral("mnuOpen"));
}

void WindowTestCase::init() {
    editor_ = std::make_unique<WindowFixture>();
}

void WindowTestCase::cleanup() {
    // The window is destroyed first, so the check sees the cursor after the window is gone; a
    // failing QCOMPARE here fails the test function just run.
    editor_.reset();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QString shownPath(QString path) {
#ifdef Q_OS_WIN
    // Only Windows swaps separators, so a/b becomes a\b there; elsewhere the path comes back
    // unchanged.
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
    return path;
}

const QString kLoadFailure = QStringLiteral(
    "There was an error loading this character.  If you'd like it fixed, E-Mail your character "
    "file to " DUNMARROW_SUPPORT_ADDRESS ", and we'll fix it right away.");

void recordPointerAtEachCall(dunmarrow::testing::FaultyFileAccess& files, QList<int>& pointers) {
    // pointers is captured by reference, so it must outlive every file call the fake makes while
    // this observer is set.
    files.observer = [&pointers](dunmarrow::testing::FileCall) {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        pointers << (pointer != nullptr ? static_cast<int>(pointer->shape()) : -1);
    };
}

namespace dunmarrow {

// QTest::toString allocates the returned string, and QTest frees it after printing the failure.
char* toString(Game game) {
    return QTest::toString(QStringLiteral("game %1").arg(static_cast<int>(game)));
}

char* toString(const std::optional<Game>& game) {
    return game ? toString(*game) : QTest::toString(QStringLiteral("no game"));
}

}  // namespace dunmarrow

void addGameRows() {
    QTest::addColumn<dunmarrow::Game>("game");
    QTest::newRow("game 1") << dunmarrow::Game::One;
    QTest::newRow("game 2") << dunmarrow::Game::Two;
}

QString FixtureFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString file = path(name);
    QFile out(file);
    // Truncate lets a test rewrite a fixture of the same name; a failed open or a short write
    // aborts the run.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture %s", qPrintable(file));
    }
    return file;
}

QByteArray FixtureFolder::read(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        // A missing or unreadable file reads as empty, the same as an empty file.
        return {};
    }
    return in.readAll();
}

QByteArray patternedRecord(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        // Byte i is 0x30 + (i*7) mod 200, so bytes 0, 1 and 2 are 0x30, 0x37 and 0x3E, and at i =
        // 29 the sum wraps from 196 to 3.
        bytes[i] = static_cast<char>(0x30 + (i * 7) % 200);
    }
    return bytes;
}

QByteArray characterRecord(const dunmarrow::testing::GameFormat& format,
                           const RecordContent& content, int extraBytes, bool patterned) {
    // extraBytes lengthens the file past the game's record size; writeRecord then writes the
    // content over the zeroed or patterned base.
    const int size = static_cast<int>(format.recordSize) + extraBytes;
    QByteArray bytes = patterned ? patternedRecord(size) : QByteArray(size, '\0');
    dunmarrow::testing::writeRecord(bytes, format, content);
    return bytes;
}

// ---- The window's fields, from its design --------------------------------------------------

namespace {

using dunmarrow::testing::fieldFact;
using dunmarrow::testing::itemFact;
using dunmarrow::testing::usesFact;

std::vector<WindowField> makeWindowFields() {
    // Rows lie 24 pixels apart from the top of the first; the left labels end at x = 105.
    const auto row = [](int index) { return 80 + 24 * index; };
    const auto left = [&](Field field, const char* label, const char* caption, int tab) {
        // The field's enum value serves as its row here, and also as its index in the vector,
        // which windowField relies on.
        const int line = static_cast<int>(field);
        // Only this label starts at x = 0 and is 105 wide; every other left label starts at 16 and
        // is 89 wide.
        const bool widest = QString::fromLatin1(label) == QStringLiteral("lblSpellPointsCurrent");
        const dunmarrow::testing::FieldFact& fact = fieldFact(field);
        return WindowField{&fact,
                           QString::fromStdString(fact.widget),
                           caption,
                           label,
                           caption,
                           tab,
                           QRect(112, row(line), 121, 21),
                           QRect(widest ? 0 : 16, row(line), widest ? 105 : 89, 17)};
    };
    std::vector<WindowField> fields{
        left(Field::Name, "lblName", "Name", 0),
        left(Field::Experience, "lblExperience", "Experience", 1),
        left(Field::Gold, "lblGold", "Gold", 2),
        left(Field::HitPointsMax, "lblHitPointsMax", "Hit Points (Max)", 3),
        left(Field::HitPointsCurrent, "lblHitPointsCurrent", "Hit Points (Current)", 4),
        left(Field::SpellPointsMax, "lblSpellPointsMax", "Spell Points (Max)", 13),
        left(Field::SpellPointsCurrent, "lblSpellPointsCurrent", "Spell Points (Current)", 14),
    };
    // Item lists fill indices 7 to 14 and take tab positions 5 to 12, between Hit Points (Current)
    // at 4 and the spell points at 13 and 14.
    for (int slot = 1; slot <= 8; ++slot) {
        const QString item = QStringLiteral("Item #%1").arg(slot);
        fields.push_back({&itemFact(slot), QString::fromStdString(itemFact(slot).widget), item,
                          QStringLiteral("lblItem%1").arg(slot), item, 4 + slot,
                          QRect(288, row(slot - 1), 113, 21), QRect(240, row(slot - 1), 41, 17)});
    }
    for (int slot = 1; slot <= 8; ++slot) {
        const QString item = QStringLiteral("Item #%1").arg(slot);
        // Uses counts fill indices 15 to 22 and tab positions 15 to 22. They have no label, so
        // label and labelGeometry stay empty and the caption is the slot's item caption.
        fields.push_back({&usesFact(slot), QString::fromStdString(usesFact(slot).widget), item,
                          QString(), QStringLiteral("Uses of ") + item, 14 + slot,
                          QRect(408, row(slot - 1), 41, 21), QRect()});
    }
    return fields;
}

}  // namespace

const std::vector<WindowField>& windowFields() {
    // Built on the first call; the function-local static keeps the returned reference valid for
    // the rest of the run.
    static const std::vector<WindowField> fields = makeWindowFields();
    return fields;
}

const WindowField& windowField(Field field) {
    return windowFields()[static_cast<std::size_t>(field)];
}

const WindowField& itemListField(int slot) {
    // Slot 1 gives index 7, the first item list after the seven left-column fields; usesField's 14
    // + slot likewise gives index 15 for slot 1.
    return windowFields()[static_cast<std::size_t>(6 + slot)];
}

const WindowField& usesField(int slot) {
    return windowFields()[static_cast<std::size_t>(14 + slot)];
}

std::vector<const WindowField*> numberFields() {
    std::vector<const WindowField*> numbers;
    for (const WindowField& field : windowFields()) {
        // Keeps the order of windowFields; membership depends only on fact->holds, not on the
        // column.
        if (field.fact->holds == Holds::Number) {
            numbers.push_back(&field);
        }
    }
    return numbers;
}

QLineEdit* lineOf(QWidget* window, Field field) {
    return child<QLineEdit>(window, windowField(field).name);
}

QComboBox* itemListOf(QWidget* window, int slot) {
    return child<QComboBox>(window, itemListField(slot).name);
}

QLineEdit* usesOf(QWidget* window, int slot) {
    return child<QLineEdit>(window, usesField(slot).name);
}

QStringList characterFieldNames() {
    QStringList names;
    for (const WindowField& field : windowFields()) {
        names << field.name;
    }
    return names;
}

QString fieldText(QWidget* window, const QString& name) {
    // A list with that name is tried first, then a line edit.
    if (const auto* list = child<QComboBox>(window, name)) {
        return list->currentText();
    }
    return child<QLineEdit>(window, name)->text();
}

QString fieldText(QWidget* window, Field field) {
    return fieldText(window, windowField(field).name);
}

QStringList characterFieldTexts(QWidget* window) {
    QStringList texts;
    for (const QString& name : characterFieldNames()) {
        texts << fieldText(window, name);
    }
    return texts;
}

QStringList windowState(QWidget* window) {
    QStringList state;
    for (const QString& name : characterFieldNames()) {
        if (const auto* list = child<QComboBox>(window, name)) {
            QStringList entries;
            for (int row = 0; row < list->count(); ++row) {
                entries << list->itemText(row);
            }
            // A list holding A and B with B selected shows as name: entry 1 of [A|B], showing "B".
            state << QStringLiteral("%1: entry %2 of [%3], showing \"%4\"")
                         .arg(name)
                         .arg(list->currentIndex())
                         .arg(entries.join(QLatin1Char('|')), list->currentText());
        } else {
            const auto* line = child<QLineEdit>(window, name);
            // A disabled line gets ", disabled" appended, so a change of editability alone changes
            // the state.
            state << QStringLiteral("%1: \"%2\"%3")
                         .arg(name, line->text(),
                              line->isEnabled() ? QString() : QStringLiteral(", disabled"));
        }
    }
    // QColor::name gives the #rrggbb form, so a colour change of the heading shows up as a
    // differing line.
    state << QStringLiteral("%1: %2").arg(
        kUsesHeading,
        child<QLabel>(window, kUsesHeading)->palette().color(QPalette::WindowText).name());
    return state;
}
