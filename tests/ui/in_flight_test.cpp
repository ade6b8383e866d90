// The window while its file calls wait for their answers, as a browser's do: it takes no command
// until the last answer, then shows what the answers say.

#include <QSignalSpy>
#include <QTest>

#include "later_file_access.h"
#include "system_path.h"
#include "test_support.h"

using dunmarrow::testing::FaultyFileAccess;
using dunmarrow::testing::formatOf;
using dunmarrow::testing::LaterFileAccess;

class InFlightTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void openWaitsForTheLastAnswer();
    void noCommandWhileWaiting_data();
    void noCommandWhileWaiting();
};

namespace {

// What a command tried while the window waits.
enum class Command { Open, Save, About, Exit, Drop };

// A character of game 2 over 0 bytes, which a save of it leaves as they are.
QByteArray record(const char* name, int gold) {
    return characterRecord(formatOf(dunmarrow::Game::Two), {.name = name, .gold = gold}, 0, false);
}

const QByteArray kRecord = record("Ann", 100);

}  // namespace

Q_DECLARE_METATYPE(Command)

void InFlightTest::openWaitsForTheLastAnswer() {
    FaultyFileAccess files;
    LaterFileAccess later(files);
    editor_->window->setFileAccess(later);
    QSignalSpy busy(editor_->window.get(), &dunmarrow::MainWindow::busyChanged);
    editor_->open(editor_->files.write("ann.tw", kRecord));

    // Open, query, five reads of the 75 bytes... each answered one at a time.
    int answers = 0;
    while (later.waiting() > 0) {
        QVERIFY(editor_->window->busy());
        QCOMPARE(fieldText(editor_->window.get(), Field::Name), QString());
        later.answerNext();
        ++answers;
    }
    QVERIFY(answers >= 4);  // open, query, read, close at the least
    QVERIFY(!editor_->window->busy());
    QCOMPARE(fieldText(editor_->window.get(), Field::Name), QStringLiteral("Ann"));
    QCOMPARE(fieldText(editor_->window.get(), Field::Gold), QStringLiteral("100"));
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
}

void InFlightTest::noCommandWhileWaiting_data() {
    QTest::addColumn<bool>("whileSaving");  // else while opening
    QTest::addColumn<Command>("command");
    for (const bool saving : {false, true}) {
        const char* during = saving ? "saving" : "opening";
        QTest::addRow("Open while %s", during) << saving << Command::Open;
        QTest::addRow("Save while %s", during) << saving << Command::Save;
        QTest::addRow("About while %s", during) << saving << Command::About;
        QTest::addRow("Exit while %s", during) << saving << Command::Exit;
        QTest::addRow("a drop while %s", during) << saving << Command::Drop;
    }
}

void InFlightTest::noCommandWhileWaiting() {
    QFETCH(bool, whileSaving);
    QFETCH(Command, command);
    FaultyFileAccess files;
    LaterFileAccess later(files);
    dunmarrow::MainWindow& window = *editor_->window;
    window.setFileAccess(later);
    window.show();
    const QString path = editor_->files.write("ann.tw", kRecord);
    const QString other = editor_->files.write("bob.tw", record("Bob", 7));

    editor_->open(path);
    if (whileSaving) {
        while (later.answerNext()) {
        }
        editor_->setText(Field::Name, QStringLiteral("Zed"));
        editor_->save();
    }
    QVERIFY(later.waiting() > 0);
    QVERIFY(window.busy());

    switch (command) {
        case Command::Open:
            editor_->open(other);
            break;
        case Command::Save:
            editor_->save();
            break;
        case Command::About:
            editor_->trigger(QStringLiteral("mnuAbout"));
            break;
        case Command::Exit:
            editor_->trigger(QStringLiteral("mnuExit"));
            break;
        case Command::Drop:
            QVERIFY(!window.openFile({other, dunmarrow::systemPath(other)}));
            break;
    }
    // The command did nothing: no other call was made, no question asked, nothing said.
    QCOMPARE(later.waiting(), std::size_t{1});
    QVERIFY(window.isVisible());
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(editor_->script->fileChoices,
             command == Command::Open ? QStringList{other} : QStringList{});

    while (later.answerNext()) {
    }
    QVERIFY(!window.busy());
    QVERIFY(editor_->script->messages.isEmpty());
    QCOMPARE(fieldText(&window, Field::Name),
             whileSaving ? QStringLiteral("Zed") : QStringLiteral("Ann"));
    QByteArray expected = kRecord;
    if (whileSaving) {
        expected.replace(0, 4, QByteArray("Zed\0", 4));
    }
    QCOMPARE(FixtureFolder::read(path).toHex(' '), expected.toHex(' '));
    // And now the window takes commands again.
    editor_->open(other);
    while (later.answerNext()) {
    }
    QCOMPARE(fieldText(&window, Field::Name), QStringLiteral("Bob"));
}

QTEST_MAIN(InFlightTest)
#include "in_flight_test.moc"
