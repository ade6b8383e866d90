// The commands of the menu: start-up, Open, Save, About and Exit, from the user's side and
// down to the bytes of the character files.

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include "faulty_file_access.h"
#include "format_facts.h"
#include "main_window.h"
#include "product.h"
#include "sample_character.h"
#include "test_support.h"
#include "window_texts.h"

namespace {

using dunmarrow::Game;
using dunmarrow::testing::Fault;
using dunmarrow::testing::FaultyFileAccess;
using dunmarrow::testing::fieldFact;
using dunmarrow::testing::formatOf;
using dunmarrow::testing::GameFormat;
using dunmarrow::testing::kGameOne;
using dunmarrow::testing::kGameTwo;
using dunmarrow::testing::putField;

// A record with a known character over a pattern of bytes that the editor must not touch.
QByteArray characterRecord(const GameFormat& game, int extraBytes = 23) {
    // Forwards to the global characterRecord with the shared sample character, so every test
    // starts from the same known fields. extraBytes passes through unchanged; the round-trip test
    // raises it to 4000 so that Save is also checked on a long tail of bytes it must keep.
    return ::characterRecord(game, dunmarrow::testing::sampleContent(), extraBytes);
}

// Sets the text directly on the line edit found by its object name, the way a program would. Typed
// key presses are not used, so any validator on the field is passed by, and texts a user could not
// type can reach Save.
void setFieldText(QWidget* window, const QString& name, const QString& text) {
    child<QLineEdit>(window, name)->setText(text);
}

// On POSIX systems the effective user id 0 is not held back by file permission bits, so a file
// made read-only could still be written. The read-only case of saveReportsFileFailures skips
// itself in that case instead of waiting for a failure that cannot happen.
bool runningAsRoot() {
#ifdef Q_OS_WIN
    return false;  // the read-only attribute holds for every user
#else
    return ::geteuid() == 0;
#endif
}

}  // namespace

// Each slot works through editor_, which holds the window, a script whose messages list collects
// every message box shown, and a folder where write() places fixture files and returns their
// paths. open(path) answers the Open dialog with that path, and an empty path means the dialog was
// cancelled.
class CommandsTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void startsEmptyAndCentred();
    void cancellingTheFirstOpenChangesNothing();
    void openShowsTheCharacter_data();
    void openShowsTheCharacter();
    void gameIsDecidedByTheEndOfThePath_data();
    void gameIsDecidedByTheEndOfThePath();
    void switchingGamesRefillsTheLists();
    void failedOpenChangesNothing_data();
    void failedOpenChangesNothing();
    void saveWritesOnlyTheCharactersBytes_data();
    void saveWritesOnlyTheCharactersBytes();
    void loadAndSaveWithoutEditsKeepsTheFile_data();
    void loadAndSaveWithoutEditsKeepsTheFile();
    void saveRepairsNumericFields_data();
    void saveRepairsNumericFields();
    void saveStoresTheNearestWholeNumberOfTheTypedText_data();
    void saveStoresTheNearestWholeNumberOfTheTypedText();
    void saveBeforeOpenWritesNothing();
    void saveRefusesFieldsThatCannotBeStored_data();
    void saveRefusesFieldsThatCannotBeStored();
    void cancelAfterOpenKeepsTheFile();
    void saveReportsFileFailures_data();
    void saveReportsFileFailures();
    void messagesShowPathsAsTheSystemWritesThem_data();
    void messagesShowPathsAsTheSystemWritesThem();
    void aboutCountsTheDays_data();
    void aboutCountsTheDays();
    void closingAsksNothingAndSavesNothing_data();
    void closingAsksNothingAndSavesNothing();
    void openShowsTheBusyPointerWhileReading_data();
    void openShowsTheBusyPointerWhileReading();
};

void CommandsTest::startsEmptyAndCentred() {
    // The window is shown and exposed before its frame geometry is read, because the frame and the
    // screen it sits on are only settled once the window is mapped.
    editor_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_->window.get()));
    const QRect screen = editor_->window->screen()->geometry();
    const QPoint offset = editor_->window->frameGeometry().center() - screen.center();
    // A tolerance of one pixel on each axis allows for integer halving of odd widths or heights.
    // The offset is printed when the check fails.
    QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));
    // focusWidget() can be null; mapping that to an empty name makes the comparison fail with a
    // readable value instead of dereferencing null.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
             windowField(Field::Name).name);
    QCOMPARE(editor_->game(), std::nullopt);
    // The item lists hold the names of one game's items, so they stay empty until a file has
    // decided the game.
    QCOMPARE(itemListOf(editor_->window.get(), 1)->count(), 0);
}

void CommandsTest::cancellingTheFirstOpenChangesNothing() {
    // A cancelled first Open must leave the game unset, show no message and leave the lists
    // unfilled.
    editor_->open(QString());  // the script has no file: the dialog is cancelled
    QCOMPARE(editor_->game(), std::nullopt);
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(itemListOf(editor_->window.get(), 1)->count(), 0);
}

void CommandsTest::openShowsTheCharacter_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<dunmarrow::Game>("game");
    // Each list holds 23 texts: the name, six numbers, eight item names and eight uses counts.
    // Game 1 files have no uses counts, so its last eight texts are empty.
    QTest::addColumn<QStringList>("texts");  // in the order of characterFieldNames()

    QTest::newRow("game 1") << "hero.tpw" << dunmarrow::Game::One
                            << QStringList{"Sir Eric",
                                           "123456",
                                           "-7",
                                           "120",
                                           "87",
                                           "30",
                                           "14",
                                           "Torch",
                                           "Mace",
                                           "Leather Armor",
                                           "None",
                                           "Spectre Snare",
                                           "Dagger",
                                           "Ring of Power",
                                           "Broadsword",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "",
                                           "",
                                           ""};
    // The same sample content is used for both rows. Slot 2 shows "Long Bow" for game 2 where game
    // 1 shows "Mace", and slot 6 shows "Troll Ring" instead of "Ring of Power": the same stored
    // item numbers are read through each game's own list.
    QTest::newRow("game 2") << "hero.tw" << dunmarrow::Game::Two
                            << QStringList{"Sir Eric",   "123456",
                                           "-7",         "120",
                                           "87",         "30",
                                           "14",         "Torch",
                                           "Long Bow",   "Leather Armor",
                                           "None",       "Spectre Snare",
                                           "Dagger",     "Troll Ring",
                                           "Broadsword", "10",
                                           "11",         "12",
                                           "13",         "14",
                                           "15",         "16",
                                           "17"};
}

void CommandsTest::openShowsTheCharacter() {
    QFETCH(QString, file);
    QFETCH(dunmarrow::Game, game);
    QFETCH(QStringList, texts);

    // The record is built in the layout of the row's game and written under that game's suffix, so
    // the load and the layout agree.
    const QString path = editor_->files.write(file, characterRecord(formatOf(game)));
    editor_->open(path);
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(editor_->game(), game);
    QCOMPARE(characterFieldTexts(editor_->window.get()), texts);
}

// Rows show that the game comes from how the file name ends, compared case-sensitively and without
// needing a dot. "atpw" is game 1, "a.TPW" and "a.Tw" match nothing, and "a.tpw.bak" matches
// nothing because the suffix is not at the end.
void CommandsTest::gameIsDecidedByTheEndOfThePath_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<std::optional<Game>>("game");  // none: nothing is loaded
    const std::optional<Game> one = Game::One;
    const std::optional<Game> two = Game::Two;
    const std::optional<Game> none;
    QTest::newRow("game 1") << "a.tpw" << one;
    QTest::newRow("game 1 without dot") << "atpw" << one;
    QTest::newRow("game 2") << "a.tw" << two;
    QTest::newRow("game 2 without dot") << "atw" << two;
    QTest::newRow("upper-case TPW") << "a.TPW" << none;
    QTest::newRow("mixed-case Tw") << "a.Tw" << none;
    QTest::newRow("text file") << "a.txt" << none;
    QTest::newRow("game 1 suffix in the middle") << "a.tpw.bak" << none;
}

void CommandsTest::gameIsDecidedByTheEndOfThePath() {
    QFETCH(QString, file);
    QFETCH(std::optional<Game>, game);

    // A game-1 record is written under every name, so only the name decides the outcome. The rows
    // that end in "tw" still load it and show the sample name.
    const QString path = editor_->files.write(file, characterRecord(kGameOne));
    editor_->open(path);
    QCOMPARE(editor_->game(), game);
    // An unknown suffix is ignored silently: there is no message and nothing loads, which the
    // empty name and the empty lists confirm.
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(fieldText(editor_->window.get(), Field::Name),
             game ? QStringLiteral("Sir Eric") : QString());
    // Once any game is known, its list holds 128 entries, one for each item number from 0 to 127.
    QCOMPARE(itemListOf(editor_->window.get(), 1)->count(), game ? 128 : 0);
}

// Entry 8 of the list changes name with the game, and the uses fields are enabled only for game 2.
// Going back to game 1 must both disable the uses field and clear the count that game 2 had shown
// in it.
void CommandsTest::switchingGamesRefillsTheLists() {
    const QString game1 = editor_->files.write("one.tpw", characterRecord(kGameOne));
    const QString game2 = editor_->files.write("two.tw", characterRecord(kGameTwo));
    QComboBox* slot2 = itemListOf(editor_->window.get(), 2);
    QLineEdit* uses1 = usesOf(editor_->window.get(), 1);

    editor_->open(game1);
    QCOMPARE(slot2->currentText(), QStringLiteral("Mace"));
    QVERIFY(!uses1->isEnabled());
    editor_->open(game2);
    QCOMPARE(slot2->currentText(), QStringLiteral("Long Bow"));
    QCOMPARE(slot2->itemText(8), QStringLiteral("Long Bow"));
    QVERIFY(uses1->isEnabled());
    QCOMPARE(uses1->text(), QStringLiteral("10"));
    editor_->open(game1);
    QCOMPARE(slot2->itemText(8), QStringLiteral("Mace"));
    QVERIFY(!uses1->isEnabled());
    QVERIFY(uses1->text().isEmpty());
    QCOMPARE(editor_->game(), Game::One);
}

// What is at the second path that a failed or ignored Open chose.
enum class Second { Short, Empty, Missing, Unreadable, Folder, Other, Cancelled };

// For each game, every row opens a second path after the first file has been loaded and edited. A
// recognised suffix on a short, empty, missing, unreadable or folder path must produce exactly one
// load-failure message. An upper-case suffix, a text file or a cancelled dialog must produce none.
// recordOf is empty where no file is written.
void CommandsTest::failedOpenChangesNothing_data() {
    QTest::addColumn<Game>("game");                     // of the file loaded and edited first
    QTest::addColumn<QString>("file");                  // the name chosen next
    QTest::addColumn<int>("second");                    // a Second
    QTest::addColumn<std::optional<Game>>("recordOf");  // the game of the record written there
    QTest::addColumn<bool>("loadFailure");              // whether the load-failure message is shown
    for (const Game game : {Game::One, Game::Two}) {
        const std::optional<Game> own = game;
        // The other game is used to check that a failing file of the other game cannot switch the
        // window over to it.
        const std::optional<Game> other = game == Game::One ? Game::Two : Game::One;
        const std::optional<Game> none;
        const QString ours = game == Game::One ? "tpw" : "tw";
        const QString theirs = other == Game::One ? "tpw" : "tw";
        const auto row = [&](const char* what, const QString& file, Second second,
                             std::optional<Game> recordOf, bool failure) {
            QTest::addRow("game %d, then %s", static_cast<int>(game), what)
                << game << file << static_cast<int>(second) << recordOf << failure;
        };
        row("the other game's file too short", "short." + theirs, Second::Short, other, true);
        row("the other game's file empty", "empty." + theirs, Second::Empty, other, true);
        row("the other game's file missing", "gone." + theirs, Second::Missing, none, true);
        row("the other game's file unreadable (EIO)", "bad." + theirs, Second::Unreadable, other,
            true);
        row("a folder named as the other game's", "folder." + theirs, Second::Folder, none, true);
        row("the same game's file too short", "short." + ours, Second::Short, own, true);
        row("the same game's file missing", "gone." + ours, Second::Missing, none, true);
        row("an upper-case suffix", "HERO." + theirs.toUpper(), Second::Other, other, false);
        row("a text file", "notes.txt", Second::Other, own, false);
        row("a cancelled dialog", "", Second::Cancelled, none, false);
    }
}

// After an Open that loads nothing, the window shows exactly what it showed before, and Save
// writes the shown character into the file it was loaded from, never into the one chosen last.
void CommandsTest::failedOpenChangesNothing() {
    QFETCH(Game, game);
    QFETCH(QString, file);
    QFETCH(int, second);
    QFETCH(std::optional<Game>, recordOf);
    QFETCH(bool, loadFailure);
    const GameFormat& layout = formatOf(game);

    // The injected file access records each file call and can fail one of them. Only the
    // Unreadable row arms a fault, and it is disarmed right after the second Open, so the Save
    // that follows runs without it.
    FaultyFileAccess fileCalls;
    editor_->window->setFileAccess(fileCalls);
    const QByteArray original = characterRecord(layout);
    const QString first = editor_->files.write(QStringLiteral("first") + layout.suffix, original);
    editor_->open(first);
    // These edits are never saved before the second Open. They must survive it unchanged and then
    // reach the first file when Save runs.
    editor_->setText(Field::Name, QStringLiteral("Ulla"));
    editor_->setText(Field::Gold, QStringLiteral("4242"));
    itemListOf(editor_->window.get(), 3)->setCurrentIndex(9);
    if (game == Game::Two) {
        usesOf(editor_->window.get(), 3)->setText(QStringLiteral("77"));
    }
    QVERIFY(editor_->script->messages.isEmpty());
    // windowState captures everything shown, so any change made by the failed Open, however small,
    // breaks the comparison below.
    const QStringList before = windowState(editor_->window.get());

    QByteArray secondBytes;
    if (recordOf) {
        secondBytes = characterRecord(formatOf(*recordOf));
    }
    const QString path = editor_->files.path(file);
    switch (static_cast<Second>(second)) {
        case Second::Short:
            // The record is cut to one byte less than the record size of the game it was built
            // for, so it is as long as possible and still too short.
            secondBytes = secondBytes.left(static_cast<int>(formatOf(*recordOf).recordSize) - 1);
            break;
        case Second::Empty:
            secondBytes = QByteArray("");
            break;
        case Second::Folder:
            // A directory is created at the chosen path, so the Open reaches a folder where it
            // expects a file.
            QVERIFY(QDir().mkdir(path));
            break;
        case Second::Unreadable:
            fileCalls.failAt(0, Fault::failure(EIO));
            break;
        case Second::Missing:
        case Second::Other:
        case Second::Cancelled:
            break;
    }
    if (!secondBytes.isNull()) {
        editor_->files.write(file, secondBytes);
    }
    if (static_cast<Second>(second) == Second::Cancelled) {
        // Triggering the menu with no scripted file cancels the dialog. This checks the menu
        // action itself, not only the open helper.
        editor_->trigger("mnuOpen");
    } else {
        editor_->open(path);
    }
    fileCalls.disarm();

    if (loadFailure) {
        QCOMPARE(editor_->script->messages.size(), 1);
        QCOMPARE(editor_->script->messages[0].icon, QMessageBox::Warning);
        QCOMPARE(editor_->script->messages[0].text, kLoadFailure);
        // The details name the second path in the form shownPath gives it, followed by the reason,
        // which differs from row to row and so is not compared.
        QVERIFY2(editor_->script->messages[0].details.startsWith(
                     QStringLiteral("The character in \"%1\" could not be loaded: ")
                         .arg(shownPath(path))),
                 qPrintable(editor_->script->messages[0].details));
        // The message must appear only after the busy pointer from the read has been taken down.
        QVERIFY(!editor_->script->messages[0].busyPointerShown);
    } else {
        QVERIFY(editor_->script->messages.isEmpty());
    }
    QCOMPARE(windowState(editor_->window.get()), before);
    QCOMPARE(editor_->game(), game);

    editor_->trigger("mnuSave");
    // Save must add no message of its own. The last message's text is printed when the count is
    // wrong; value() returns an empty message when the list is empty.
    QVERIFY2(
        editor_->script->messages.size() == (loadFailure ? 1 : 0),
        qPrintable(editor_->script->messages.value(editor_->script->messages.size() - 1).text));
    QByteArray expected = original;
    // The name starts at offset 0: "Ulla" plus its terminating zero replaces the first five bytes,
    // and the rest of the old name stays.
    expected.replace(0, 5, QByteArray("Ulla\0", 5));
    putField(expected, layout, fieldFact(Field::Gold), 4242);
    // item() and uses() take 0-based slots, so slot 3 of the window is index 2 here.
    expected[layout.item(2)] = 9;
    if (game == Game::Two) {
        expected[layout.uses(2)] = 77;
    }
    // Comparing the hex forms makes a failure show which byte differs.
    QCOMPARE(FixtureFolder::read(first).toHex(' '), expected.toHex(' '));
    // The second path must still hold exactly what the test put there: the folder stays a folder,
    // and a file exists only if one was written.
    if (static_cast<Second>(second) == Second::Folder) {
        QVERIFY(QFileInfo(path).isDir());
    } else if (!file.isEmpty()) {
        QCOMPARE(QFileInfo::exists(path), !secondBytes.isNull());
        QCOMPARE(FixtureFolder::read(path), secondBytes);
    }
}

void CommandsTest::saveWritesOnlyTheCharactersBytes_data() {
    // One row per game, read as the game column below.
    addGameRows();
}

void CommandsTest::saveWritesOnlyTheCharactersBytes() {
    QFETCH(dunmarrow::Game, game);
    const GameFormat& layout = formatOf(game);
    const QByteArray original = characterRecord(layout);
    const QString path = editor_->files.write(formatOf(game).fileName, original);
    editor_->open(path);

    editor_->setText(Field::Name, QStringLiteral("Bob"));
    // The extremes of the 32-bit fields and of the 16-bit fields are typed, together with halves,
    // so that clamping and rounding both show in the bytes.
    editor_->setText(Field::Experience, QStringLiteral("2147483647"));
    editor_->setText(Field::Gold, QStringLiteral("-2147483648"));
    editor_->setText(Field::HitPointsMax, QStringLiteral("-1"));
    editor_->setText(Field::HitPointsCurrent, QStringLiteral("12.5"));
    editor_->setText(Field::SpellPointsMax, QStringLiteral("-32768"));
    editor_->setText(Field::SpellPointsCurrent, QStringLiteral("13.5"));
    itemListOf(editor_->window.get(), 1)->setCurrentIndex(8);
    itemListOf(editor_->window.get(), 8)->setCurrentIndex(127);
    if (game == dunmarrow::Game::Two) {
        // 254.5 is a half, and under round-half-to-even it is stored as 254.
        usesOf(editor_->window.get(), 8)->setText(QStringLiteral("254.5"));
    }
    editor_->save();
    QVERIFY2(editor_->script->messages.isEmpty(),
             qPrintable(editor_->script->messages.value(0).text));

    QByteArray expected = original;
    expected.replace(0, 4, QByteArray("Bob\0", 4));  // the old name's tail stays behind
    putField(expected, layout, fieldFact(Field::HitPointsMax), -1);
    // Halves round to the even neighbour: 12.5 is stored as 12 and 13.5 as 14.
    putField(expected, layout, fieldFact(Field::HitPointsCurrent), 12);
    putField(expected, layout, fieldFact(Field::SpellPointsCurrent), 14);
    putField(expected, layout, fieldFact(Field::SpellPointsMax), -32768);
    // Slot 1 gets item 8 and slot 8 gets item 127, the last entry of the list.
    expected[layout.item(0)] = 8;
    expected[layout.item(7)] = 127;
    if (game == dunmarrow::Game::Two) {
        // For game 2, picking item 8 in slot 1 also sets the byte after that slot's item byte to
        // 0, and it sets that slot's uses count to 255, as the existing comment notes.
        expected[layout.item(0) + 1] = 0;
        expected[layout.uses(0)] = static_cast<char>(255);  // preset by picking Long Bow
        expected[layout.uses(7)] = static_cast<char>(254);
    }
    putField(expected, layout, fieldFact(Field::Experience), 2147483647);
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int, so "-2147483648" would
    // negate a wider type.
    putField(expected, layout, fieldFact(Field::Gold), -2147483647 - 1);
    QCOMPARE(FixtureFolder::read(path).toHex(' '), expected.toHex(' '));
}

void CommandsTest::loadAndSaveWithoutEditsKeepsTheFile_data() {
    addGameRows();
}

void CommandsTest::loadAndSaveWithoutEditsKeepsTheFile() {
    QFETCH(dunmarrow::Game, game);
    // 4000 bytes after the record make sure Save leaves a long tail of unrelated bytes untouched.
    const QByteArray original = characterRecord(formatOf(game), 4000);
    const QString path = editor_->files.write(formatOf(game).fileName, original);
    editor_->open(path);
    editor_->save();
    QVERIFY(editor_->script->messages.isEmpty());
    // An Open followed by a Save with no edits must rewrite the file byte for byte as it was.
    QCOMPARE(FixtureFolder::read(path), original);
}

// Repair rules, row by row: empty, letters, a decimal comma, hexadecimal and "inf" become 0.
// Values above the field's largest value, including "1e10", are clamped to that largest value.
// Texts that are in range stay exactly as typed, with fractions and the "3.2767e4" form kept, so
// the repair never reformats.
void CommandsTest::saveRepairsNumericFields_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("repaired");
    QTest::newRow("empty experience") << windowField(Field::Experience).name << ""
                                      << "0";
    QTest::newRow("gold in letters") << windowField(Field::Gold).name << "lots"
                                     << "0";
    QTest::newRow("hit points above the limit") << windowField(Field::HitPointsMax).name << "40000"
                                                << "32767";
    QTest::newRow("experience above the limit")
        << windowField(Field::Experience).name << "3000000000"
        << "2147483647";
    QTest::newRow("gold with exponent") << windowField(Field::Gold).name << "1e10"
                                        << "2147483647";
    QTest::newRow("at the limit") << windowField(Field::SpellPointsMax).name << "32767"
                                  << "32767";
    // Above the limit by less than a double can tell, which the repair reads as written.
    QTest::newRow("a hair above the limit")
        << windowField(Field::HitPointsMax).name << "32767.00000000000000000001"
        << "32767";
    QTest::newRow("limit written otherwise")
        << windowField(Field::SpellPointsCurrent).name << "3.2767e4"
        << "3.2767e4";
    QTest::newRow("negative") << windowField(Field::HitPointsCurrent).name << "-5"
                              << "-5";
    QTest::newRow("fraction") << windowField(Field::HitPointsCurrent).name << "12.5"
                              << "12.5";
    QTest::newRow("decimal comma") << windowField(Field::Gold).name << "12,5"
                                   << "0";
    QTest::newRow("hexadecimal") << windowField(Field::Gold).name << "0x10"
                                 << "0";
    QTest::newRow("infinity") << windowField(Field::Gold).name << "inf"
                              << "0";
}

// Every number field is first set to "bad", so each field other than the tested one must show the
// 0 repair afterwards. No file is opened; the repair runs and stays silent even with no game.
void CommandsTest::saveRepairsNumericFields() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, repaired);

    for (const WindowField* other : numberFields()) {
        setFieldText(editor_->window.get(), other->name, QStringLiteral("bad"));
    }
    setFieldText(editor_->window.get(), field, typed);
    editor_->save();
    for (const WindowField* other : numberFields()) {
        QCOMPARE(fieldText(editor_->window.get(), other->name),
                 other->name == field ? repaired : QStringLiteral("0"));
    }
    QVERIFY(editor_->script->messages.isEmpty());
}

void CommandsTest::saveStoresTheNearestWholeNumberOfTheTypedText_data() {
    QTest::addColumn<Field>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint32>("stored");
    // Texts whose nearest double lies on the other side of a half, or on the half itself.
    QTest::newRow("just above a half") << Field::Gold << "2.50000000000000000001" << 3;
    QTest::newRow("just below a half") << Field::HitPointsCurrent << "1.49999999999999999999" << 1;
    QTest::newRow("negative, just beyond a half")
        << Field::Experience << "-2.50000000000000000001" << -3;
    QTest::newRow("an exact half written with an exponent") << Field::Gold << "25e-1" << 2;
    // The repair clamps what lies above the largest value before the rule rounds.
    QTest::newRow("half above the largest, clamped") << Field::HitPointsMax << "32767.5" << 32767;
    QTest::newRow("a hair above the largest, clamped")
        << Field::SpellPointsMax << "32767.00000000000000000001" << 32767;
    QTest::newRow("half beyond the smallest, to the even neighbour")
        << Field::SpellPointsCurrent << "-32768.5" << -32768;
}

void CommandsTest::saveStoresTheNearestWholeNumberOfTheTypedText() {
    QFETCH(Field, field);
    QFETCH(QString, typed);
    QFETCH(qint32, stored);
    const QByteArray original = characterRecord(kGameOne);
    const QString path = editor_->files.write("hero.tpw", original);
    editor_->open(path);
    editor_->setText(field, typed);
    editor_->save();
    QVERIFY2(editor_->script->messages.isEmpty(),
             qPrintable(editor_->script->messages.value(0).text));

    QByteArray expected = original;
    putField(expected, kGameOne, fieldFact(field), stored);
    // Only the tested field's bytes may differ from the original record.
    QCOMPARE(FixtureFolder::read(path).toHex(' '), expected.toHex(' '));
}

void CommandsTest::saveBeforeOpenWritesNothing() {
    // A Save with no file loaded still repairs the number fields to 0, but it writes nothing,
    // shows no message and leaves the game unset.
    editor_->save();
    for (const WindowField* field : numberFields()) {
        QCOMPARE(fieldText(editor_->window.get(), field->name), QStringLiteral("0"));
    }
    QCOMPARE(fieldText(editor_->window.get(), Field::Name), QString());
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(editor_->game(), std::nullopt);
}

// Texts that neither clamping nor repair can store: values below the smallest, uses counts that
// are not whole numbers from 0 to 255 (an empty count is refused, unlike empty number fields), an
// item name not in the list, and a name with characters that have no byte form.
void CommandsTest::saveRefusesFieldsThatCannotBeStored_data() {
    using enum dunmarrow::Game;
    QTest::addColumn<dunmarrow::Game>("game");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("named");  // the caption the message names
    QTest::newRow("hit points below the smallest")
        << One << windowField(Field::HitPointsMax).name << "-40000"
        << "Hit Points (Max)";
    QTest::newRow("half below the smallest")
        << Two << windowField(Field::SpellPointsCurrent).name << "-32768.6"
        << "Spell Points (Current)";
    QTest::newRow("gold below the smallest")
        << One << windowField(Field::Gold).name << "-3000000000"
        << "Gold";
    QTest::newRow("uses not a number") << Two << usesField(3).name << "many"
                                       << "Uses of Item #3";
    QTest::newRow("uses above a byte") << Two << usesField(8).name << "255.5"
                                       << "Uses of Item #8";
    QTest::newRow("uses below zero") << Two << usesField(1).name << "-1"
                                     << "Uses of Item #1";
    QTest::newRow("uses empty") << Two << usesField(2).name << ""
                                << "Uses of Item #2";
    QTest::newRow("unknown item") << One << itemListField(5).name << "Excalibur"
                                  << "Item #5";
    QTest::newRow("name without a byte form")
        << Two << windowField(Field::Name).name << "Ch\u00e2teau \u4e2d"
        << "Name";
}

void CommandsTest::saveRefusesFieldsThatCannotBeStored() {
    QFETCH(dunmarrow::Game, game);
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, named);

    const QByteArray original = characterRecord(formatOf(game));
    const QString path = editor_->files.write(formatOf(game).fileName, original);
    editor_->open(path);
    // Item slots are editable lists. Typing through key clicks lets the list try to match the
    // text, and an index of -1 proves that "Excalibur" matches no item.
    if (auto* list = child<QComboBox>(editor_->window.get(), field)) {
        list->lineEdit()->selectAll();
        QTest::keyClicks(list->lineEdit(), text);
        QCOMPARE(list->currentIndex(), -1);
    } else {
        setFieldText(editor_->window.get(), field, text);  // put in by program: no validator
    }
    // After a refusal the fields keep exactly what was typed; no repair is shown.
    const QStringList before = characterFieldTexts(editor_->window.get());
    editor_->save();

    QCOMPARE(editor_->script->messages.size(), 1);
    QCOMPARE(editor_->script->messages[0].icon, QMessageBox::Warning);
    QVERIFY2(editor_->script->messages[0].text.startsWith(
                 QStringLiteral("The character was not saved: %1 ").arg(named)),
             qPrintable(editor_->script->messages[0].text));
    QVERIFY(
        editor_->script->messages[0].text.endsWith(QStringLiteral("The file was not changed.")));
    // A refused Save leaves every byte of the file unchanged.
    QCOMPARE(FixtureFolder::read(path), original);
    QCOMPARE(characterFieldTexts(editor_->window.get()), before);
}

void CommandsTest::cancelAfterOpenKeepsTheFile() {
    const QString path = editor_->files.write("hero.tw", characterRecord(kGameTwo));
    editor_->open(path);
    // The cancelled second Open keeps the path loaded first, so the Save that follows writes to
    // hero.tw.
    editor_->open(QString());  // cancelled
    editor_->setText(Field::Gold, QStringLiteral("300"));
    editor_->save();
    QVERIFY(editor_->script->messages.isEmpty());
    // Only the four bytes at game 2's gold offset are compared, and they must hold the 300 typed
    // after the cancelled Open.
    QCOMPARE(FixtureFolder::read(path).mid(kGameTwo.gold, 4), QByteArray("\x2c\x01\0\0", 4));
}

void CommandsTest::saveReportsFileFailures_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("deleted after loading") << "deleted";
    QTest::newRow("cut short after loading") << "truncated";
    QTest::newRow("made read-only") << "read-only";
}

// Each row spoils the file after it has loaded. expected stays null when the file is deleted,
// which then requires that Save does not create it again. A file cut to 40 bytes must stay exactly
// as it was cut, not be written back to full size.
void CommandsTest::saveReportsFileFailures() {
    QFETCH(QString, failure);
    const QString path = editor_->files.write("hero.tpw", characterRecord(kGameOne));
    editor_->open(path);
    QByteArray expected;
    if (failure == "deleted") {
        QVERIFY(QFile::remove(path));
    } else if (failure == "truncated") {
        expected = characterRecord(kGameOne).left(40);
        editor_->files.write("hero.tpw", expected);
    } else {
        if (runningAsRoot()) {
            QSKIP("permissions are not enforced for root");
        }
        expected = FixtureFolder::read(path);
        QVERIFY(
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
#ifdef Q_OS_WIN
        // Wine run by root turns the read-only attribute into permissions that root overrides.
        if (QFile probe(path); probe.open(QIODevice::ReadWrite)) {
            QSKIP("this system lets a read-only file be written");
        }
#endif
    }
    editor_->setText(Field::Gold, QStringLiteral("5"));
    editor_->save();

    QCOMPARE(editor_->script->messages.size(), 1);
    QCOMPARE(editor_->script->messages[0].icon, QMessageBox::Warning);
    const QString text = editor_->script->messages[0].text;
    QVERIFY2(
        text.startsWith(
            QStringLiteral("The character could not be saved to \"%1\": ").arg(shownPath(path))),
        qPrintable(text));
    // For these failures the message promises the file was not changed, and the checks below hold
    // it to that.
    QVERIFY(text.endsWith(QStringLiteral("The file was not changed.")));
    QCOMPARE(QFileInfo::exists(path), !expected.isNull());
    if (!expected.isNull()) {
        QCOMPARE(FixtureFolder::read(path), expected);
    }
    // A failed Save keeps the typed gold in the window, so the user can try again.
    QCOMPARE(fieldText(editor_->window.get(), Field::Gold), QStringLiteral("5"));
}

// The message texts are given forward-slash paths and must show them in the system's native form.
// On Windows the slashes become back slashes. Elsewhere the path is kept as given, including a
// back slash inside a name. The load-failure text ends the reason with a period, and saveFailed
// with true adds a paragraph warning that the file may be damaged.
void CommandsTest::messagesShowPathsAsTheSystemWritesThem_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // Windows reads back slashes; elsewhere a back slash is a character of the name and stays.
#ifdef Q_OS_WIN
    const QString drivePath = QStringLiteral(R"(C:\Games\Saves\short.tw)");
    const QString oddName = QStringLiteral(R"(\saves\odd\name.tpw)");
#else
    const QString drivePath = QStringLiteral("C:/Games/Saves/short.tw");
    const QString oddName = QStringLiteral(R"(/saves/odd\name.tpw)");
#endif
    QTest::newRow("load failure")
        << dunmarrow::texts::loadFailureDetails(QStringLiteral("C:/Games/Saves/short.tw"),
                                                QStringLiteral("the file is too short"))
        << QStringLiteral("The character in \"%1\" could not be loaded: the file is too short.")
               .arg(drivePath);
    QTest::newRow("save failure")
        << dunmarrow::texts::saveFailed(QStringLiteral(R"(/saves/odd\name.tpw)"),
                                        QStringLiteral("the file could not be written"), true)
        << QStringLiteral(
               "The character could not be saved to \"%1\": the file could not be written.\n\n"
               "The file may be damaged: keep a copy of it.")
               .arg(oddName);
}

void CommandsTest::messagesShowPathsAsTheSystemWritesThem() {
    QFETCH(QString, message);
    QFETCH(QString, expected);
    // Texts are built directly here, without the window, so only the wording and the path form are
    // checked.
    QCOMPARE(message, expected);
}

// The About text counts the days from the scripted date to a fixed day: positive before it, 0 on
// it, negative after it. The date one year earlier gives 365.
void CommandsTest::aboutCountsTheDays_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("days");
    QTest::newRow("five days before") << QDate(1999, 4, 30) << "5";
    QTest::newRow("on the day") << QDate(1999, 5, 5) << "0";
    QTest::newRow("the day after") << QDate(1999, 5, 6) << "-1";
    QTest::newRow("a year before") << QDate(1998, 5, 5) << "365";
    QTest::newRow("today") << QDate(2026, 12, 12) << "-10083";
}

void CommandsTest::aboutCountsTheDays() {
    QFETCH(QDate, today);
    QFETCH(QString, days);
    // The scripted date stands for today, so the count does not depend on the clock of the machine
    // running the test.
    editor_->script->date = today;
    editor_->trigger("mnuAbout");
    QCOMPARE(editor_->script->messages.size(), 1);
    QCOMPARE(editor_->script->messages[0].icon, QMessageBox::Information);
    // The whole text is compared, built from the product name and contact macros around the day
    // count.
    QCOMPARE(editor_->script->messages[0].text,
             QStringLiteral(DUNMARROW_NAME
                            ", by the " DUNMARROW_NAME " team "
                            "<" DUNMARROW_CONTACT_ADDRESS ">\n\nBeta Version.  This version does "
                            "not yet edit Dunmarrow III characters.  That'll be coming in ") +
                 days + QStringLiteral(" days."));
}

void CommandsTest::closingAsksNothingAndSavesNothing_data() {
    QTest::addColumn<bool>("closeControl");  // the window's own, or Exit in the menu
    QTest::newRow("Exit") << false;
    QTest::newRow("the window's close control") << true;
}

// Closing with an unsaved edit to gold must ask nothing and write nothing. The file must still
// equal a freshly built record.
void CommandsTest::closingAsksNothingAndSavesNothing() {
    QFETCH(bool, closeControl);
    const QString path = editor_->files.write("hero.tw", characterRecord(kGameTwo));
    editor_->open(path);
    editor_->setText(Field::Gold, QStringLiteral("1"));
    editor_->window->show();
    QVERIFY(QTest::qWaitForWindowExposed(editor_->window.get()));
    if (closeControl) {
        // What the window system sends when the user clicks the close control.
        QCloseEvent close;
        // The close event goes to the window's native handle, as the window system would deliver
        // it. It must be accepted, so the window really closes.
        QApplication::sendEvent(editor_->window->windowHandle(), &close);
        QVERIFY(close.isAccepted());
    } else {
        editor_->trigger("mnuExit");
    }
    QVERIFY(!editor_->window->isVisible());
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(FixtureFolder::read(path), characterRecord(kGameTwo));
}

// The short row proves the pointer also comes down on the path that ends in a message.
void CommandsTest::openShowsTheBusyPointerWhileReading_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("game 1") << "hero.tpw" << characterRecord(kGameOne);
    QTest::newRow("game 2") << "hero.tw" << characterRecord(kGameTwo);
    QTest::newRow("a file that fails") << "short.tw" << characterRecord(kGameTwo).left(10);
}

// The busy pointer is up while the file is read, and down again, also before a message.
void CommandsTest::openShowsTheBusyPointerWhileReading() {
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    FaultyFileAccess fileCalls;
    QList<int> pointers;  // the override pointer's shape at each file call, -1 for none
    // Each file call appends the override pointer's shape at that moment, which shows the pointer
    // while the file is being read and not only before or after.
    recordPointerAtEachCall(fileCalls, pointers);
    editor_->window->setFileAccess(fileCalls);
    editor_->open(editor_->files.write(file, bytes));
    // An empty list would make the comparison below pass with no file call made, so at least one
    // call is required.
    QVERIFY(!pointers.isEmpty());
    QCOMPARE(pointers, QList<int>(pointers.size(), static_cast<int>(Qt::WaitCursor)));
    // No override pointer may be left once Open returns, whether it loaded the file or failed.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    for (const ScriptedInteraction::Message& message : editor_->script->messages) {
        QVERIFY(!message.busyPointerShown);
    }
}

// QTEST_MAIN creates the application and runs every slot. Including the moc output is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
