// File calls that go wrong under Open and Save, each call of each command in turn, and every
// call from one of them on (a disk that has gone away, a medium pulled out): the window
// says which file and why, keeps every edit, and leaves the file as it was unless it says that
// the file may be damaged. Interrupted calls and short reads and writes are carried on silently.

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstring>
#include <memory>

#include "faulty_file_access.h"
#include "format_facts.h"
#include "test_support.h"
#include "window_texts.h"

namespace {

using dunmarrow::testing::callName;
using dunmarrow::testing::Fault;
using dunmarrow::testing::FaultyFileAccess;
using dunmarrow::testing::FileCall;
using dunmarrow::testing::formatOf;

// A character file of a game: a name, and otherwise bytes that differ from their neighbours.
QByteArray characterFile(dunmarrow::Game game, const QByteArray& name) {
    return characterRecord(formatOf(game), {.name = name.toStdString()}, 31);
}

// Two character files of one game, and a window with the given file calls that has opened the
// first of them and holds edits of it.
class Scenario {
public:
    Scenario(dunmarrow::Game game, FaultyFileAccess& files) : game_(game) {
        editor_.window->setFileAccess(files);
        const QString suffix = formatOf(game).suffix;
        firstBytes = characterFile(game, "Hilde");
        secondBytes = characterFile(game, "Osric");
        first = editor_.files.write("first" + suffix, firstBytes);
        second = editor_.files.write("second" + suffix, secondBytes);
        open(first);
        edit();
    }

    QWidget* window() const { return editor_.window.get(); }
    QList<ScriptedInteraction::Message>& messages() const { return editor_.script->messages; }
    QStringList texts() const { return characterFieldTexts(window()); }

    void open(const QString& path) const { editor_.open(path); }
    void save() const { editor_.save(); }

    QString first;
    QString second;
    QByteArray firstBytes;
    QByteArray secondBytes;

private:
    void edit() {
        lineOf(window(), Field::Name)->setText(QStringLiteral("Ulla"));
        lineOf(window(), Field::Gold)->setText(QStringLiteral("4242"));
        lineOf(window(), Field::Experience)->setText(QStringLiteral("-17.5"));
        itemListOf(window(), 3)->setCurrentIndex(9);
        if (game_ == dunmarrow::Game::Two) {
            usesOf(window(), 5)->setText(QStringLiteral("77"));
        }
    }

    dunmarrow::Game game_;
    WindowFixture editor_;
};

// The calls that opening the second file, or saving the first, makes when nothing goes wrong.
std::vector<FileCall> cleanCalls(dunmarrow::Game game, bool save) {
    FaultyFileAccess files;
    Scenario scenario(game, files);
    files.calls.clear();
    if (save) {
        scenario.save();
    } else {
        scenario.open(scenario.second);
    }
    return files.calls;
}

const char* errorName(int error) {
    switch (error) {
        case 0:
            return "short transfer";
        case ENOSPC:
            return "ENOSPC";
        case EIO:
            return "EIO";
        case EACCES:
            return "EACCES";
        case EINTR:
            return "EINTR";
    }
    return "?";
}

// A fault with an errno value, or with 0 a read or write that moves only half of its bytes.
Fault faultOf(int error) {
    return error == 0 ? Fault::shortTransfer() : Fault::failure(error);
}

bool isOvercome(int error) {
    return error == 0 || error == EINTR;
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

class FaultInjectionTest : public QObject {
    Q_OBJECT

private slots:
    void faultUnderOpen_data() { addFaults(false); }
    void faultUnderOpen();
    void faultUnderSave_data() { addFaults(true); }
    void faultUnderSave();

private:
    static void addFaults(bool save);
};

// One row for every fault at every call the command makes, in both games, failing once or from
// that call on. An interruption is retried for as long as it lasts, so it is only made once.
void FaultInjectionTest::addFaults(bool save) {
    QTest::addColumn<dunmarrow::Game>("game");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("call");  // a FileCall
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("keepFailing");
    for (const bool keepFailing : {false, true}) {
        for (const dunmarrow::Game game : {dunmarrow::Game::One, dunmarrow::Game::Two}) {
            const std::vector<FileCall> calls = cleanCalls(game, save);
            QVERIFY(!calls.empty());
            for (std::size_t position = 0; position < calls.size(); ++position) {
                for (const int error : {ENOSPC, EIO, EACCES, 0, EINTR}) {
                    if (!faultOf(error).appliesTo(calls[position]) ||
                        (keepFailing && error == EINTR)) {
                        continue;
                    }
                    QTest::addRow("game %d, %s %s call %zu (%s)", static_cast<int>(game),
                                  errorName(error), keepFailing ? "from" : "at", position,
                                  callName(calls[position]))
                        << game << static_cast<int>(position) << static_cast<int>(calls[position])
                        << error << keepFailing;
                }
            }
        }
    }
}

void FaultInjectionTest::faultUnderOpen() {
    QFETCH(dunmarrow::Game, game);
    QFETCH(int, position);
    QFETCH(int, error);
    QFETCH(bool, keepFailing);

    FaultyFileAccess clean;
    Scenario reference(game, clean);
    reference.open(reference.second);
    QVERIFY(reference.messages().isEmpty());

    FaultyFileAccess files;
    Scenario scenario(game, files);
    const QStringList edited = windowState(scenario.window());
    files.failAt(
        position, faultOf(error),
        keepFailing ? FaultyFileAccess::Repeat::FromThenOn : FaultyFileAccess::Repeat::Once);
    scenario.open(scenario.second);
    files.disarm();
    QVERIFY(static_cast<int>(files.calls.size()) > position);

    if (isOvercome(error)) {
        QVERIFY2(scenario.messages().isEmpty(), qPrintable(scenario.messages().value(0).details));
        QCOMPARE(scenario.texts(), reference.texts());
    } else {
        QCOMPARE(scenario.messages().size(), 1);
        const ScriptedInteraction::Message& message = scenario.messages()[0];
        QCOMPARE(message.icon, QMessageBox::Warning);
        QCOMPARE(message.text, dunmarrow::texts::loadFailure());
        QVERIFY2(message.details.startsWith(
                     QStringLiteral("The character in \"%1\" could not be loaded: ")
                         .arg(shownPath(scenario.second))),
                 qPrintable(message.details));
        QVERIFY2(message.details.contains(reason(error)), qPrintable(message.details));
        QCOMPARE(windowState(scenario.window()), edited);

        // Nothing of the window changed: Save writes every edit into the first file, as it
        // would have before, and leaves the second as it was.
        FaultyFileAccess cleanAgain;
        Scenario unfailed(game, cleanAgain);
        unfailed.save();
        scenario.save();
        QCOMPARE(scenario.messages().size(), 1);
        QCOMPARE(FixtureFolder::read(scenario.first).toHex(' '),
                 FixtureFolder::read(unfailed.first).toHex(' '));
        QVERIFY(FixtureFolder::read(scenario.first) != scenario.firstBytes);
        QCOMPARE(FixtureFolder::read(scenario.second), scenario.secondBytes);
        QVERIFY(files.openHandles.empty());
        return;
    }
    QCOMPARE(FixtureFolder::read(scenario.first), scenario.firstBytes);
    QCOMPARE(FixtureFolder::read(scenario.second), scenario.secondBytes);
    QVERIFY(files.openHandles.empty());
}

void FaultInjectionTest::faultUnderSave() {
    QFETCH(dunmarrow::Game, game);
    QFETCH(int, position);
    QFETCH(int, call);
    QFETCH(int, error);
    QFETCH(bool, keepFailing);

    FaultyFileAccess clean;
    Scenario reference(game, clean);
    reference.save();
    QVERIFY(reference.messages().isEmpty());
    const QByteArray saved = FixtureFolder::read(reference.first);
    QVERIFY(saved != reference.firstBytes);

    FaultyFileAccess files;
    Scenario scenario(game, files);
    const QStringList edited = scenario.texts();
    files.failAt(
        position, faultOf(error),
        keepFailing ? FaultyFileAccess::Repeat::FromThenOn : FaultyFileAccess::Repeat::Once);
    scenario.save();
    files.disarm();
    QVERIFY(static_cast<int>(files.calls.size()) > position);
    QVERIFY(files.openHandles.empty());
    QCOMPARE(scenario.texts(), edited);

    if (isOvercome(error)) {
        QVERIFY2(scenario.messages().isEmpty(), qPrintable(scenario.messages().value(0).text));
        QCOMPARE(FixtureFolder::read(scenario.first).toHex(' '), saved.toHex(' '));
        return;
    }
    QCOMPARE(scenario.messages().size(), 1);
    const ScriptedInteraction::Message& message = scenario.messages()[0];
    QCOMPARE(message.icon, QMessageBox::Warning);
    QVERIFY2(message.text.startsWith(QStringLiteral("The character could not be saved to \"%1\": ")
                                         .arg(shownPath(scenario.first))),
             qPrintable(message.text));
    QVERIFY2(message.text.contains(reason(error)), qPrintable(message.text));

    // Only a call made after the first write can have left the file changed, and the write
    // itself only when it was not refused for want of room before its first byte.
    const auto failed = static_cast<FileCall>(call);
    const bool refusedForRoom = failed == FileCall::Write && error == ENOSPC;
    const bool afterWriting = (failed == FileCall::Write && !refusedForRoom) ||
                              failed == FileCall::Flush || failed == FileCall::Close;
    const QByteArray now = FixtureFolder::read(scenario.first);
    if (afterWriting) {
        QVERIFY2(
            message.text.endsWith(QStringLiteral("The file may be damaged: keep a copy of it.")),
            qPrintable(message.text));
        QVERIFY(now == scenario.firstBytes || now == saved);
    } else {
        QVERIFY2(message.text.endsWith(QStringLiteral("The file was not changed.")),
                 qPrintable(message.text));
        QCOMPARE(now.toHex(' '), scenario.firstBytes.toHex(' '));
    }
    QCOMPARE(FixtureFolder::read(scenario.second), scenario.secondBytes);

    // Every edit is still there: saving once more, with nothing going wrong, writes them all.
    scenario.save();
    QCOMPARE(scenario.messages().size(), 1);
    QCOMPARE(FixtureFolder::read(scenario.first).toHex(' '), saved.toHex(' '));
}

QTEST_MAIN(FaultInjectionTest)
#include "fault_injection_test.moc"
