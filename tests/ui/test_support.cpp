#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

void ScriptedInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                      const QString& details) {
    messages.append({icon, text, details, QGuiApplication::overrideCursor() != nullptr});
}

WindowFixture::WindowFixture() {
    auto answers = std::make_unique<ScriptedInteraction>();
    script = answers.get();
    window = std::make_unique<dunmarrow::MainWindow>(std::move(answers));
}

dunmarrow::CharacterForm& WindowFixture::form() const {
    return *window->findChild<dunmarrow::CharacterForm*>();
}

int WindowFixture::game() const {
    const auto shown = form().game();
    return shown ? static_cast<int>(*shown) : 0;
}

void WindowFixture::trigger(const QString& action) const {
    QAction* entry = window->findChild<QAction*>(action);
    if (entry == nullptr) {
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
    editor_.reset();
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

QString shownPath(QString path) {
#ifdef Q_OS_WIN
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
    return path;
}

const QString kLoadFailure = QStringLiteral(
    "There was an error loading this character.  If you'd like it fixed, E-Mail your character "
    "file to support@dunmarrow-editor.example, and we'll fix it right away.");

void recordPointerAtEachCall(dunmarrow::testing::FaultyFileAccess& files, QList<int>& pointers) {
    files.observer = [&pointers](dunmarrow::testing::FileCall) {
        const QCursor* pointer = QGuiApplication::overrideCursor();
        pointers << (pointer != nullptr ? static_cast<int>(pointer->shape()) : -1);
    };
}

void addGameRows() {
    QTest::addColumn<int>("game");
    QTest::newRow("game 1") << 1;
    QTest::newRow("game 2") << 2;
}

QString FixtureFolder::write(const QString& name, const QByteArray& bytes) const {
    const QString file = path(name);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        qFatal("cannot write fixture %s", qPrintable(file));
    }
    return file;
}

QByteArray FixtureFolder::read(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return in.readAll();
}

QByteArray patternedRecord(int size) {
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(0x30 + (i * 7) % 200);
    }
    return bytes;
}

void putInt16(QByteArray& bytes, int offset, qint16 value) {
    const auto raw = static_cast<quint16>(value);
    bytes[offset] = static_cast<char>(raw & 0xFF);
    bytes[offset + 1] = static_cast<char>(raw >> 8);
}

void putInt32(QByteArray& bytes, int offset, qint32 value) {
    const auto raw = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[offset + i] = static_cast<char>((raw >> (8 * i)) & 0xFF);
    }
}

const QStringList& characterFieldNames() {
    static const QStringList names{"txtName",
                                   "txtExperience",
                                   "txtGold",
                                   "txtHitPointsMax",
                                   "txtHitPointsCurrent",
                                   "txtSpellPointsMax",
                                   "txtSpellPointsCurrent",
                                   "cboItem1",
                                   "cboItem2",
                                   "cboItem3",
                                   "cboItem4",
                                   "cboItem5",
                                   "cboItem6",
                                   "cboItem7",
                                   "cboItem8",
                                   "txtItem1Extra",
                                   "txtItem2Extra",
                                   "txtItem3Extra",
                                   "txtItem4Extra",
                                   "txtItem5Extra",
                                   "txtItem6Extra",
                                   "txtItem7Extra",
                                   "txtItem8Extra"};
    return names;
}

QString fieldText(QWidget* window, const QString& name) {
    if (const auto* list = child<QComboBox>(window, name)) {
        return list->currentText();
    }
    return child<QLineEdit>(window, name)->text();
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
            state << QStringLiteral("%1: entry %2 of [%3], showing \"%4\"")
                         .arg(name)
                         .arg(list->currentIndex())
                         .arg(entries.join(QLatin1Char('|')), list->currentText());
        } else {
            const auto* line = child<QLineEdit>(window, name);
            state << QStringLiteral("%1: \"%2\"%3")
                         .arg(name, line->text(),
                              line->isEnabled() ? QString() : QStringLiteral(", disabled"));
        }
    }
    state << QStringLiteral("lblItemExtra: %1")
                 .arg(child<QLabel>(window, "lblItemExtra")
                          ->palette()
                          .color(QPalette::WindowText)
                          .name());
    return state;
}
