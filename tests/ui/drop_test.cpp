// Files dropped onto the window: one local file opens as if it had been chosen in Open; any
// other drop is refused by the pointer and changes nothing.

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <memory>

#include "faulty_file_access.h"
#include "format_facts.h"
#include "test_support.h"

namespace {

using dunmarrow::testing::FaultyFileAccess;
using dunmarrow::testing::fieldFact;
using dunmarrow::testing::kGameOne;
using dunmarrow::testing::kGameTwo;

// A game-2 record named "Zara" with gold 300 and "None" in every slot.
QByteArray game2Record() {
    return characterRecord(kGameTwo, {.name = "Zara", .gold = 300}, 0, false);
}

// A game-1 record named "Ivo" with gold 12.
QByteArray game1Record() {
    return characterRecord(kGameOne, {.name = "Ivo", .gold = 12}, 0, false);
}

// What a drag carries.
enum class Carries { OneFile, TwoFiles, Folder, Text, RemoteAddress };

// What should come of the drop.
enum class Outcome { Loaded, LoadFailure, NothingLoaded, Refused };

}  // namespace

class DropTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void dropOpensOneFile_data();
    void dropOpensOneFile();
};

// Each row names the drag, the file it carries, the widget it lands on and the result. Refused
// means the drag enter and move are turned down, so no drop is sent. NothingLoaded means the drop
// is taken but no file is read, as for a ".txt" name or an upper-case suffix.
void DropTest::dropOpensOneFile_data() {
    QTest::addColumn<int>("carries");       // a Carries
    QTest::addColumn<QString>("file");      // the file (or folder) it names, made in the folder
    QTest::addColumn<QByteArray>("bytes");  // what the file holds; null for none
    QTest::addColumn<QString>("target");    // the object name of the widget it is dropped on
    QTest::addColumn<int>("outcome");       // an Outcome
    QTest::addColumn<QString>("name");      // the name field afterwards, when loaded

    // The enums go into int columns, so they are cast here and cast back in the test; rows that
    // load nothing leave the name empty.
    const auto row = [](const char* what, Carries carries, const QString& file,
                        const QByteArray& bytes, const QString& target, Outcome outcome,
                        const QString& name = {}) {
        QTest::newRow(what) << static_cast<int>(carries) << file << bytes << target
                            << static_cast<int>(outcome) << name;
    };
    const QString window = QStringLiteral("frmMain");
    row("a game-2 file", Carries::OneFile, "other.tw", game2Record(), window, Outcome::Loaded,
        "Zara");
    row("a game-1 file", Carries::OneFile, "other.tpw", game1Record(), window, Outcome::Loaded,
        "Ivo");
    row("a file dropped on the name field", Carries::OneFile, "other.tw", game2Record(),
        windowField(Field::Name).name, Outcome::Loaded, "Zara");
    row("a file dropped on an item list", Carries::OneFile, "other.tw", game2Record(),
        itemListField(4).name, Outcome::Loaded, "Zara");
    // Cutting the record to its first 74 bytes leaves a file too short to load, so a load-failure
    // message is expected.
    row("a short game-2 file", Carries::OneFile, "short.tw", game2Record().left(74), window,
        Outcome::LoadFailure);
    // A null byte array means the file is never written, so the drop names a path that does not
    // exist.
    row("a missing game-1 file", Carries::OneFile, "gone.tpw", QByteArray(), window,
        Outcome::LoadFailure);
    row("a file of neither game", Carries::OneFile, "notes.txt", game2Record(), window,
        Outcome::NothingLoaded);
    row("an upper-case suffix", Carries::OneFile, "OTHER.TW", game2Record(), window,
        Outcome::NothingLoaded);
    row("two files", Carries::TwoFiles, "other.tw", game2Record(), window, Outcome::Refused);
    row("two files on the name field", Carries::TwoFiles, "other.tw", game2Record(),
        windowField(Field::Name).name, Outcome::Refused);
    // The folder gets a game suffix, so it is turned down for being a folder and not for its name.
    row("a folder", Carries::Folder, "folder.tw", QByteArray(), window, Outcome::Refused);
    // With no addresses, the drag's text is the bare path, and that text alone must not open
    // anything.
    row("text", Carries::Text, "other.tw", game2Record(), window, Outcome::Refused);
    row("a remote address", Carries::RemoteAddress, "other.tw", game2Record(), window,
        Outcome::Refused);
    row("a remote address on the gold field", Carries::RemoteAddress, "other.tw", game2Record(),
        windowField(Field::Gold).name, Outcome::Refused);
}

void DropTest::dropOpensOneFile() {
    QFETCH(int, carries);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, target);
    QFETCH(int, outcome);
    QFETCH(QString, name);

    // Records the override pointer at every file call. It is cleared after the first open, so only
    // calls made by the drop are checked. The gold edit of 4242 is unsaved, so it shows whether a
    // failed or refused drop left the window as it was.
    FaultyFileAccess fileCalls;
    QList<int> pointers;  // the override pointer's shape at each file call, -1 for none
    recordPointerAtEachCall(fileCalls, pointers);
    editor_->window->setFileAccess(fileCalls);
    const QString first = editor_->files.write("first.tpw", game1Record());
    editor_->open(first);
    lineOf(editor_->window.get(), Field::Gold)->setText(QStringLiteral("4242"));
    const QStringList before = windowState(editor_->window.get());
    pointers.clear();

    const QString path = editor_->files.path(file);
    // A folder row makes the folder; other rows write the file unless their bytes are null.
    if (static_cast<Carries>(carries) == Carries::Folder) {
        QVERIFY(QDir().mkdir(path));
    } else if (!bytes.isNull()) {
        editor_->files.write(file, bytes);
    }
    // As file managers do, every drag of addresses also carries them as text.
    QMimeData data;
    switch (static_cast<Carries>(carries)) {
        case Carries::OneFile:
        case Carries::Folder:
            data.setUrls({QUrl::fromLocalFile(path)});
            break;
        case Carries::TwoFiles:
            data.setUrls({QUrl::fromLocalFile(path), QUrl::fromLocalFile(first)});
            break;
        case Carries::Text:
            break;
        case Carries::RemoteAddress:
            data.setUrls({QUrl(QStringLiteral("https://example.com/other.tw"))});
            break;
    }
    QStringList text;
    for (const QUrl& url : data.urls()) {
        text << url.toString();
    }
    data.setText(data.hasUrls() ? text.join(QLatin1Char('\n')) : path);

    // "frmMain" stands for the window itself; any other target is a child widget found by its
    // object name.
    QWidget* on = target == QStringLiteral("frmMain")
                      ? editor_->window.get()
                      : child<QWidget>(editor_->window.get(), target);
    QVERIFY(on != nullptr);
    const QPoint point = on->rect().center();
    // Enter and move must both be accepted exactly when the row is not refused; the move offers
    // the actions the enter offered.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, &data,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &enter);
    const bool refused = static_cast<Outcome>(outcome) == Outcome::Refused;
    QCOMPARE(enter.isAccepted(), !refused);
    QDragMoveEvent move(point, enter.possibleActions(), &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(on, &move);
    QCOMPARE(move.isAccepted(), !refused);
    // A refused drag gets no drop event, as with a real drag.
    if (!refused) {
        QDropEvent drop(point, enter.possibleActions(), &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(on, &drop);
        QVERIFY(drop.isAccepted());
        QCoreApplication::processEvents();  // the open that the drop posted
    }

    switch (static_cast<Outcome>(outcome)) {
        case Outcome::Loaded:
            QVERIFY(editor_->script->messages.isEmpty());
            QCOMPARE(fieldText(editor_->window.get(), Field::Name), name);
            break;
        // A failed load gives one message, naming the path in its details and shown without the
        // busy pointer, and the window keeps the edited gold.
        case Outcome::LoadFailure:
            QCOMPARE(editor_->script->messages.size(), 1);
            QCOMPARE(editor_->script->messages[0].text, kLoadFailure);
            QVERIFY(editor_->script->messages[0].details.contains(shownPath(path)));
            QVERIFY(!editor_->script->messages[0].busyPointerShown);
            QCOMPARE(windowState(editor_->window.get()), before);
            break;
        case Outcome::NothingLoaded:
            QVERIFY(editor_->script->messages.isEmpty());
            QCOMPARE(windowState(editor_->window.get()), before);
            break;
        case Outcome::Refused:
            QVERIFY(editor_->script->messages.isEmpty());
            QCOMPARE(windowState(editor_->window.get()), before);
            break;
    }
    // The file is read under the busy pointer, as in Open.
    QCOMPARE(pointers, QList<int>(pointers.size(), static_cast<int>(Qt::WaitCursor)));
    // No file call is made exactly when nothing is read, that is when the drop is refused or the
    // name is of neither game; every other drop reads under the wait pointer.
    QCOMPARE(pointers.isEmpty(), static_cast<Outcome>(outcome) == Outcome::Refused ||
                                     static_cast<Outcome>(outcome) == Outcome::NothingLoaded);

    // Whatever was dropped, Save writes into the file the shown character came from.
    editor_->save();
    // Save adds no message of its own, so only a load-failure message can be there.
    QVERIFY(editor_->script->messages.size() <= 1);
    // If the drop loaded nothing, the first file is still shown, so Save writes gold 4242 into its
    // record. Comparing hex gives a readable difference on failure.
    if (static_cast<Outcome>(outcome) != Outcome::Loaded) {
        QByteArray expected = game1Record();
        putField(expected, kGameOne, fieldFact(Field::Gold), 4242);
        QCOMPARE(FixtureFolder::read(first).toHex(' '), expected.toHex(' '));
    } else {
        QCOMPARE(FixtureFolder::read(first), game1Record());
    }
    // A loaded character that was not edited is saved back byte for byte, and the other rows never
    // write the dropped file.
    if (!bytes.isNull()) {
        QCOMPARE(FixtureFolder::read(path), bytes);
    }
}

// Creates the application object the widgets need and runs every private slot.
QTEST_MAIN(DropTest)
#include "drop_test.moc"
