// Whole editing sessions: a seeded random walk through the window that opens good and broken
// files of both games, cancels the dialog, types good and bad texts into every field and saves,
// checked after every step against a plain model of what each file and each field should hold.
// After every step:
// - every file holds exactly the bytes of the model, and its bytes outside the record's fields
//   are the ones it started with;
// - the window shows exactly the texts of the model, for the game and file of the model;
// - the messages shown are the ones the model expects (none, a load failure, a refusal).
// Save always writes into the file the shown character was loaded from, whatever was chosen since.
// A failure names the seed and the step; DUNMARROW_SESSION_SEED and DUNMARROW_SESSION_STEPS
// replay one seed, or walk further.

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <array>
#include <memory>
#include <random>

#include "charset.h"
#include "decimal_reference.h"
#include "format_facts.h"
#include "test_support.h"
#include "window_texts.h"

namespace {

using dunmarrow::Game;
using dunmarrow::testing::Decimal;
using dunmarrow::testing::formatOf;
using dunmarrow::testing::GameFormat;
using dunmarrow::testing::itemFact;
using dunmarrow::testing::kCodesPresetToNoUses;
using dunmarrow::testing::kItemNameFacts;
using dunmarrow::testing::usesFact;

constexpr int kNameBytes = static_cast<int>(dunmarrow::testing::kNameFieldBytes);
constexpr int kNameLength = static_cast<int>(dunmarrow::testing::kNameLength);

// The game a path belongs to, by the end of its name; none for neither.
std::optional<Game> gameOfPath(const QString& path) {
    if (path.endsWith(QStringLiteral("tpw"))) {
        return Game::One;
    }
    return path.endsWith(QStringLiteral("tw")) ? std::optional(Game::Two) : std::nullopt;
}

QString gameName(std::optional<Game> game) {
    return game ? QStringLiteral("game %1").arg(static_cast<int>(*game)) : QStringLiteral("none");
}

// ---- The model ---------------------------------------------------------------------------

// The values a field of a file can hold.
struct Range {
    qint64 smallest;
    qint64 largest;
};
constexpr Range kByte{0, 255};

// The six number fields in the order of the left column, with their ranges and captions, and
// where the file keeps them.
struct NumberField {
    QString name;
    QString caption;
    Range range;
    const dunmarrow::testing::FieldFact* fact;
};
const std::vector<NumberField>& numberFieldList() {
    static const std::vector<NumberField> fields = [] {
        std::vector<NumberField> list;
        for (const WindowField* field : numberFields()) {
            list.push_back({field->name,
                            field->caption,
                            {field->fact->smallest, field->fact->largest},
                            field->fact});
        }
        return list;
    }();
    return fields;
}

// ---- The number rule, as the test reads it ----------------------------------------------
// A number text is blanks, a sign, digits with a decimal point, an exponent, blanks; its value
// is the decimal value written, which is rounded to the nearest whole number, an exact half to
// the even one (decimal_reference.h).

std::optional<Decimal> decimalOf(const QString& text) {
    return dunmarrow::testing::readDecimal(text.toStdString());
}

// What the window's fields should show.
struct Fields {
    QString name;
    std::array<QString, 6> numbers;                            // in the order of numberFieldList()
    std::array<int, 8> items{-1, -1, -1, -1, -1, -1, -1, -1};  // the selected code, -1 for none
    std::array<QString, 8> itemTexts;
    std::array<QString, 8> uses;

    QStringList texts() const {
        QStringList all{name};
        for (const QString& text : numbers) {
            all << text;
        }
        for (const QString& text : itemTexts) {
            all << text;
        }
        for (const QString& text : uses) {
            all << text;
        }
        return all;
    }
};

// The name a file holds, as the field shows it.
QString nameIn(const QByteArray& bytes) {
    QString name;
    for (int i = 0; i < kNameBytes && bytes[i] != '\0'; ++i) {
        const char32_t character = dunmarrow::characterFromByte(static_cast<quint8>(bytes[i]));
        name += QString::fromUcs4(&character, 1);
    }
    return name.left(kNameLength);
}

QString itemText(int code, Game game) {
    return QString::fromLatin1(kItemNameFacts[static_cast<std::size_t>(code)].of(game));
}

// What picking an item in a slot of game 2 puts into its uses count.
QString presetUses(int code) {
    const bool none = std::find(kCodesPresetToNoUses.begin(), kCodesPresetToNoUses.end(), code) !=
                      kCodesPresetToNoUses.end();
    return none ? QStringLiteral("0") : QStringLiteral("255");
}

// The fields showing the character of a file of the game.
Fields fieldsOf(const QByteArray& bytes, Game game) {
    const GameFormat& layout = formatOf(game);
    Fields fields;
    fields.name = nameIn(bytes);
    for (std::size_t i = 0; i < 6; ++i) {
        const dunmarrow::testing::FieldFact& number = *numberFieldList()[i].fact;
        fields.numbers[i] = QString::number(
            dunmarrow::testing::readLittleEndian(bytes, *number.offset(layout), number.width));
    }
    for (int slot = 0; slot < 8; ++slot) {
        const int stored = static_cast<quint8>(bytes[layout.item(slot)]);
        fields.items[slot] = stored > 127 ? 0 : stored;
        fields.itemTexts[slot] = itemText(fields.items[slot], game);
        if (layout.firstUses) {
            fields.uses[slot] = QString::number(static_cast<quint8>(bytes[layout.uses(slot)]));
        }
    }
    return fields;
}

enum class FileKind { Regular, Folder, Fifo, Missing };

struct ModelFile {
    QString path;
    FileKind kind;
    QByteArray original;  // regular files: what they started with
    QByteArray bytes;     // regular files: what they hold now

    bool loads(Game game) const {
        return kind == FileKind::Regular &&
               bytes.size() >= static_cast<qsizetype>(formatOf(game).recordSize);
    }
};

// A message the window should show: its text, or the start of its text.
struct ExpectedMessage {
    QMessageBox::Icon icon;
    QString text;
    bool wholeText;
};

struct Model {
    std::vector<ModelFile> files;
    std::optional<Game> game;
    QString loadedFrom;  // the file the fields hold the character of, which Save writes
    Fields fields;
    std::vector<ExpectedMessage> messages;  // expected from the step just taken
    int loads = 0;
    int failedLoads = 0;
    int writtenSaves = 0;
    int refusedSaves = 0;

    ModelFile* file(const QString& path) {
        for (ModelFile& f : files) {
            if (f.path == path) {
                return &f;
            }
        }
        return nullptr;
    }

    // A path of neither game, or a file that does not load, changes nothing.
    void open(const QString& path) {
        const std::optional<Game> pathGame = gameOfPath(path);
        if (!pathGame) {
            return;
        }
        const ModelFile* f = file(path);
        if (f == nullptr || !f->loads(*pathGame)) {
            ++failedLoads;
            messages.push_back({QMessageBox::Warning, dunmarrow::texts::loadFailure(), true});
            return;
        }
        ++loads;
        game = pathGame;
        fields = fieldsOf(f->bytes, *game);
        loadedFrom = path;
    }

    // Picks an item from a list, or selects none: in game 2 picking presets the uses count.
    void pick(int slot, int code) {
        fields.items[slot] = code;
        fields.itemTexts[slot] = itemText(code, *game);
        if (game == Game::Two) {
            fields.uses[slot] = presetUses(code);
        }
    }

    // Types a text into an item list, key by key, over what it showed: a text that names an
    // item (in any case) selects it and shows its name; any other selects nothing.
    void type(int slot, const QString& text) {
        QString shown;
        for (const QChar key : text) {
            shown += key;
            int named = -1;
            for (int code = 0; game && code < static_cast<int>(kItemNameFacts.size()); ++code) {
                if (itemText(code, *game).compare(shown, Qt::CaseInsensitive) == 0) {
                    named = code;
                }
            }
            if (named == fields.items[slot]) {
                fields.itemTexts[slot] = shown;  // nothing changes, the text stays as typed
            } else if (named >= 0) {
                pick(slot, named);
                shown = fields.itemTexts[slot];
            } else {
                fields.items[slot] = -1;
                fields.itemTexts[slot] = shown;
            }
        }
    }

    void save() {
        // The number fields are repaired first, whatever happens next.
        for (int i = 0; i < 6; ++i) {
            QString& text = fields.numbers[i];
            if (!decimalOf(text)) {
                text = QStringLiteral("0");
            }
            if (dunmarrow::testing::isAbove(*decimalOf(text), numberFieldList()[i].range.largest)) {
                text = QString::number(numberFieldList()[i].range.largest);
            }
        }
        if (loadedFrom.isEmpty()) {
            return;  // nothing loaded yet: nowhere to write
        }
        const auto refuse = [&](const QString& caption) {
            ++refusedSaves;
            messages.push_back({QMessageBox::Warning,
                                QStringLiteral("The character was not saved: %1 ").arg(caption),
                                false});
        };
        const auto whole = [](const QString& text, Range range) -> std::optional<qint64> {
            const auto value = decimalOf(text);
            return value ? dunmarrow::testing::nearestWhole(*value, range.smallest, range.largest)
                         : std::nullopt;
        };

        // The fields are checked in the order the Tab key walks them.
        QByteArray name;
        for (const char32_t character : fields.name.toUcs4()) {
            const auto byte = dunmarrow::byteFromCharacter(character);
            if (!byte) {
                return refuse(QStringLiteral("Name"));
            }
            name += static_cast<char>(*byte);
        }
        std::array<qint64, 6> numbers{};
        for (const int i : {0, 1, 2, 3}) {
            const auto value = whole(fields.numbers[i], numberFieldList()[i].range);
            if (!value) {
                return refuse(numberFieldList()[i].caption);
            }
            numbers[i] = *value;
        }
        for (int slot = 0; slot < 8; ++slot) {
            if (fields.items[slot] < 0) {
                return refuse(itemListField(slot + 1).caption);
            }
        }
        for (const int i : {4, 5}) {
            const auto value = whole(fields.numbers[i], numberFieldList()[i].range);
            if (!value) {
                return refuse(numberFieldList()[i].caption);
            }
            numbers[i] = *value;
        }
        std::array<qint64, 8> uses{};
        for (int slot = 0; slot < 8 && game == Game::Two; ++slot) {
            const auto value = whole(fields.uses[slot], kByte);
            if (!value) {
                return refuse(usesField(slot + 1).accessibleName);
            }
            uses[slot] = *value;
        }

        ++writtenSaves;
        const GameFormat& layout = formatOf(*game);
        QByteArray& bytes = file(loadedFrom)->bytes;
        dunmarrow::testing::putName(bytes, name.toStdString());
        for (std::size_t i = 0; i < 6; ++i) {
            putField(bytes, layout, *numberFieldList()[i].fact, numbers[i]);
        }
        for (int slot = 0; slot < 8; ++slot) {
            putField(bytes, layout, itemFact(slot + 1), fields.items[slot]);
            putField(bytes, layout, usesFact(slot + 1), uses[slot]);
        }
    }
};

// ---- The texts the walk types ------------------------------------------------------------

// Names a character file can hold, and names with a character it cannot.
const QStringList kGoodNames{
    QStringLiteral(""),
    QStringLiteral("Ann"),
    QStringLiteral("Ragnar the Red"),        // exactly 14
    QStringLiteral("Bartholomew the Bold"),  // cut to 14 by the field
    QStringLiteral("Zo\u00eb \u20acuro \u0153"),
    QStringLiteral("ctl \u0081\u009d"),  // bytes that Windows-1252 leaves without a letter
};
const QStringList kBadNames{
    QStringLiteral("\u0141ukasz"), QStringLiteral("\u4e2d\u6587"),
    QStringLiteral("Smile \U0001F600"),         // a character beyond 16 bits
    QStringLiteral("ABCDEFGHIJKLM\U0001F600"),  // ... cut in half by the field
};

const QStringList kOddNumbers{
    QStringLiteral(""),      QStringLiteral(" "),      QStringLiteral("abc"),
    QStringLiteral("0x10"),  QStringLiteral("1,5"),    QStringLiteral("inf"),
    QStringLiteral("nan"),   QStringLiteral("-"),      QStringLiteral("1e"),
    QStringLiteral("1e300"), QStringLiteral("-1e300"), QStringLiteral("99999999999999999999"),
    QStringLiteral(" 42 "),  QStringLiteral("\t-7"),   QStringLiteral("2.5"),
    QStringLiteral("-2.5"),  QStringLiteral("3.5e1"),  QStringLiteral(".5"),
    QStringLiteral("-0.4"),  QStringLiteral("1e-9"),
};

// Typed into item lists: names of either game in odd cases, and names of no item.
const QStringList kItemTexts{
    QStringLiteral("torch"),  QStringLiteral("LONG BOW"),     QStringLiteral("Mace"),
    QStringLiteral("Torch!"), QStringLiteral("staff of lor"), QStringLiteral("Excalibur"),
    QStringLiteral("Dagge"),  QStringLiteral("none"),         QStringLiteral("Harp"),
    QStringLiteral("spear"),
};

class Walk {
public:
    explicit Walk(quint32 seed) : random_(seed) {}

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    bool chance(int percent) { return below(100) < percent; }
    template <typename List>
    const auto& oneOf(const List& list) {
        return list[below(static_cast<int>(list.size()))];
    }

    // A text for a number field of the width: mostly whole numbers in range, then its limits
    // and just beyond them, halves, and texts that are no number or a very large one.
    QString numberText(Range range) {
        const qint64 smallest = range.smallest;
        const qint64 largest = range.largest;
        const auto inRange = [&] {
            return std::uniform_int_distribution<qint64>(smallest, largest)(random_);
        };
        const int kind = below(20);
        if (kind < 10) {
            return QString::number(inRange());
        }
        if (kind < 13) {
            return QString::number(oneOf(
                std::array{smallest, largest, smallest - 1, largest + 1, qint64{0}, qint64{-1}}));
        }
        if (kind < 16) {
            return QString::number(chance(80) ? inRange() : smallest) + QStringLiteral(".5");
        }
        return oneOf(kOddNumbers);
    }

    // A file to open: one that holds a character more often than not.
    const ModelFile& fileToOpen(const std::vector<ModelFile>& files) {
        std::vector<const ModelFile*> good;
        std::vector<const ModelFile*> other;
        for (const ModelFile& f : files) {
            const std::optional<Game> game = gameOfPath(f.path);
            (game && f.loads(*game) ? good : other).push_back(&f);
        }
        return chance(65) ? *oneOf(good) : *oneOf(other);
    }

private:
    std::mt19937 random_;
};

}  // namespace

// ---- The test ----------------------------------------------------------------------------

class SessionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void randomSession_data();
    void randomSession();
};

namespace {

QtMessageHandler previousHandler = nullptr;

// The completer's list of item names pops up while an item is typed; the offscreen platform
// says for every popup that it cannot raise it or give it the keyboard.
void quietPopups(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support"))) {
        return;
    }
    previousHandler(type, context, message);
}

// Character files of both games, good and broken, and paths that hold none.
std::vector<ModelFile> makeFiles(const FixtureFolder& folder) {
    std::vector<ModelFile> files;
    const auto regular = [&](const QString& name, const QByteArray& bytes) {
        files.push_back({folder.write(name, bytes), FileKind::Regular, bytes, bytes});
    };
    // Over bytes that differ from their neighbours, game 2's bytes after the item codes included.
    const auto character = [](Game game, int extra, const char* name, bool highCodes) {
        RecordContent content{.name = name, .clearByteAfterItem = false};
        for (std::size_t slot = 0; slot < 8; ++slot) {
            content.items[slot] = static_cast<quint8>(highCodes ? 120 + 3 * slot : 1 + 9 * slot);
        }
        return characterRecord(formatOf(game), content, extra);
    };
    regular("alpha.tpw", character(Game::One, 13, "Sir Eric", false));
    regular("beta.tpw", character(Game::One, 0, "ABCDEFGHIJKLMNO", true));
    regular("gamma.tw", character(Game::Two, 40, "Mira", false));
    regular("delta.tw", character(Game::Two, 1, "Fifteen letters", true));
    regular("short.tpw", character(Game::One, 0, "Short", false).left(76));
    regular("short.tw", character(Game::Two, 0, "Short", false).left(74));
    regular("empty.tw", QByteArray(""));
    regular("notes.txt", QByteArray("not a character at all, though long enough to be one; "
                                    "long enough, yes, but of neither game"));
    regular("upper.TPW", character(Game::One, 0, "Upper", false));

    const QString folderPath = folder.path("folder.tpw");
    QDir().mkdir(folderPath);
    files.push_back({folderPath, FileKind::Folder, {}, {}});
#ifndef Q_OS_WIN  // Windows has no FIFOs
    const QString fifoPath = folder.path("fifo.tw");
    ::mkfifo(QFile::encodeName(fifoPath).constData(), 0644);
    files.push_back({fifoPath, FileKind::Fifo, {}, {}});
#endif
    files.push_back({folder.path("missing.tw"), FileKind::Missing, {}, {}});
    return files;
}

// What differs between the files on disk and the model's, or nothing.
QString fileProblem(const ModelFile& f) {
    const QFileInfo info(f.path);
    switch (f.kind) {
        case FileKind::Folder:
            return info.isDir() ? QString() : f.path + QStringLiteral(" is no folder any more");
        case FileKind::Missing:
            return info.exists() ? f.path + QStringLiteral(" was created") : QString();
        case FileKind::Fifo: {
#ifdef Q_OS_WIN
            return QString();
#else
            struct stat status = {};
            const bool fifo = ::stat(QFile::encodeName(f.path).constData(), &status) == 0 &&
                              S_ISFIFO(status.st_mode);
            return fifo ? QString() : f.path + QStringLiteral(" is no FIFO any more");
#endif
        }
        case FileKind::Regular:
            break;
    }
    const QByteArray now = FixtureFolder::read(f.path);
    const std::optional<Game> game = gameOfPath(f.path);
    if (game && f.original.size() >= static_cast<qsizetype>(formatOf(*game).recordSize)) {
        // A save may write the whole name field, the numbers, the item codes (with the byte
        // after each in game 2) and the uses counts.
        const std::vector<bool> owned = dunmarrow::testing::ownedBytes(
            formatOf(*game), static_cast<std::size_t>(f.original.size()), std::nullopt);
        for (int i = 0; i < f.original.size() && i < now.size(); ++i) {
            if (!owned[i] && now[i] != f.original[i]) {
                return QStringLiteral("%1: byte %2 outside the record's fields changed")
                    .arg(f.path)
                    .arg(i);
            }
        }
    }
    if (now != f.bytes) {
        return QStringLiteral("%1 holds\n  %2\ninstead of\n  %3")
            .arg(f.path, QString::fromLatin1(now.toHex(' ')),
                 QString::fromLatin1(f.bytes.toHex(' ')));
    }
    return {};
}

}  // namespace

void SessionTest::initTestCase() {
    previousHandler = qInstallMessageHandler(quietPopups);
}

void SessionTest::cleanupTestCase() {
    qInstallMessageHandler(previousHandler);
}

void SessionTest::randomSession_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    bool replay = false;
    const quint32 seed = qEnvironmentVariable("DUNMARROW_SESSION_SEED").toUInt(&replay);
    bool stepsGiven = false;
    const int steps = qEnvironmentVariableIntValue("DUNMARROW_SESSION_STEPS", &stepsGiven);
    if (replay) {
        QTest::addRow("seed %u", seed) << seed << (stepsGiven ? steps : 200);
        return;
    }
    for (const quint32 fixed : {1u, 20240601u, 3141592653u}) {
        QTest::addRow("seed %u", fixed) << fixed << (stepsGiven ? steps : 200);
    }
}

void SessionTest::randomSession() {
    QFETCH(quint32, seed);
    QFETCH(int, steps);

    const WindowFixture editor;
    QWidget* const window = editor.window.get();
    ScriptedInteraction* const interaction = editor.script;
    Model model;
    model.files = makeFiles(editor.files);
    Walk walk(seed);

    QStringList log;
    for (int step = 1; step <= steps; ++step) {
        model.messages.clear();
        interaction->messages.clear();
        const int action = walk.below(100);
        QString done;
        if (action < 5) {
            done = QStringLiteral("cancel the open dialog");
            editor.open(QString());
        } else if (action < 25) {
            const QString path = walk.fileToOpen(model.files).path;
            done = QStringLiteral("open ") + QFileInfo(path).fileName();
            editor.open(path);
            model.open(path);
        } else if (action < 40) {
            done = QStringLiteral("save");
            editor.save();
            model.save();
        } else if (action < 50) {
            const QString name = walk.oneOf(walk.chance(70) ? kGoodNames : kBadNames);
            done = QStringLiteral("name \"%1\"").arg(name);
            lineOf(window, Field::Name)->setText(name);
            model.fields.name = name.left(kNameLength);
        } else if (action < 70) {
            const int i = walk.below(6);
            const QString name = numberFieldList()[i].name;
            const QString text = walk.numberText(numberFieldList()[i].range);
            done = QStringLiteral("%1 \"%2\"").arg(name, text);
            child<QLineEdit>(window, name)->setText(text);
            model.fields.numbers[i] = text;
        } else if (action < 78 && model.game == Game::Two) {
            const int slot = walk.below(8);
            const QString text = walk.numberText(kByte);
            done = QStringLiteral("uses %1 \"%2\"").arg(slot + 1).arg(text);
            usesOf(window, slot + 1)->setText(text);
            model.fields.uses[slot] = text;
        } else if (action < 88 && model.game) {
            const int slot = walk.below(8);
            const int code = walk.below(static_cast<int>(kItemNameFacts.size()));
            done = QStringLiteral("pick item %1 in slot %2").arg(code).arg(slot + 1);
            QComboBox* list = itemListOf(window, slot + 1);
            list->setCurrentIndex(code);
            emit list->activated(code);
            model.pick(slot, code);
        } else {
            const int slot = walk.below(8);
            const QString text = walk.oneOf(kItemTexts);
            done = QStringLiteral("type \"%1\" into slot %2").arg(text).arg(slot + 1);
            QComboBox* list = itemListOf(window, slot + 1);
            list->lineEdit()->selectAll();
            QTest::keyClicks(list->lineEdit(), text);
            model.type(slot, text);
        }
        log << QStringLiteral("%1: %2").arg(step).arg(done);

        QString problem;
        for (const ModelFile& f : model.files) {
            problem = fileProblem(f);
            if (!problem.isEmpty()) {
                break;
            }
        }
        if (problem.isEmpty() && editor.game() != model.game) {
            problem = QStringLiteral("the window is at %1 instead of %2")
                          .arg(gameName(editor.game()), gameName(model.game));
        }
        const QStringList shown = characterFieldTexts(window);
        const QStringList expected = model.fields.texts();
        for (int i = 0; problem.isEmpty() && i < shown.size(); ++i) {
            if (shown[i] != expected[i]) {
                problem = QStringLiteral("%1 shows \"%2\" instead of \"%3\"")
                              .arg(characterFieldNames()[i], shown[i], expected[i]);
            }
        }
        if (problem.isEmpty() &&
            static_cast<std::size_t>(interaction->messages.size()) != model.messages.size()) {
            problem = QStringLiteral("%1 messages instead of %2: %3")
                          .arg(interaction->messages.size())
                          .arg(model.messages.size())
                          .arg(interaction->messages.value(0).text);
        }
        for (std::size_t i = 0; problem.isEmpty() && i < model.messages.size(); ++i) {
            const auto& got = interaction->messages[static_cast<qsizetype>(i)];
            const ExpectedMessage& want = model.messages[i];
            if (got.icon != want.icon ||
                !(want.wholeText ? got.text == want.text : got.text.startsWith(want.text))) {
                problem =
                    QStringLiteral("the message \"%1\" instead of \"%2\"").arg(got.text, want.text);
            }
        }
        if (!problem.isEmpty()) {
            QFAIL(qPrintable(QStringLiteral("seed %1, after step %2: %3\nThe steps so far:\n%4")
                                 .arg(seed)
                                 .arg(step)
                                 .arg(problem, log.join('\n'))));
        }
    }
    qInfo("seed %u: %d steps, %d loads, %d failed loads, %d saves written, %d refused", seed, steps,
          model.loads, model.failedLoads, model.writtenSaves, model.refusedSaves);
}

QTEST_MAIN(SessionTest)
#include "session_test.moc"
