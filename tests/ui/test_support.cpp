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

void WindowFixture::setText(Field field, const QString& text) const {
    lineOf(window.get(), field)->setText(text);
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
    QTest::addColumn<dunmarrow::Game>("game");
    QTest::newRow("game 1") << dunmarrow::Game::One;
    QTest::newRow("game 2") << dunmarrow::Game::Two;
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

void putInt16(QByteArray& bytes, std::size_t offset, qint16 value) {
    const auto raw = static_cast<quint16>(value);
    const auto at = static_cast<qsizetype>(offset);
    bytes[at] = static_cast<char>(raw & 0xFF);
    bytes[at + 1] = static_cast<char>(raw >> 8);
}

void putInt32(QByteArray& bytes, std::size_t offset, qint32 value) {
    const auto raw = static_cast<quint32>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<qsizetype>(offset) + i] = static_cast<char>((raw >> (8 * i)) & 0xFF);
    }
}

QByteArray characterRecord(const dunmarrow::testing::GameFormat& format,
                           const RecordContent& content, int extraBytes, bool patterned) {
    const int size = static_cast<int>(format.recordSize) + extraBytes;
    QByteArray bytes = patterned ? patternedRecord(size) : QByteArray(size, '\0');
    const auto nameBytes = static_cast<qsizetype>(dunmarrow::testing::kNameFieldBytes);
    bytes.replace(0, content.name.size(), content.name);
    if (content.name.size() < nameBytes) {
        bytes[content.name.size()] = '\0';
    }
    const auto put16 = [&](std::size_t offset, std::optional<qint16> value) {
        if (value) {
            putInt16(bytes, offset, *value);
        }
    };
    put16(format.hitPointsMax, content.hitPointsMax);
    put16(format.hitPointsCurrent, content.hitPointsCurrent);
    put16(format.spellPointsCurrent, content.spellPointsCurrent);
    put16(format.spellPointsMax, content.spellPointsMax);
    if (content.experience) {
        putInt32(bytes, format.experience, *content.experience);
    }
    if (content.gold) {
        putInt32(bytes, format.gold, *content.gold);
    }
    for (int slot = 0; slot < 8; ++slot) {
        const auto at = static_cast<qsizetype>(format.item(slot));
        if (const auto code = content.items[static_cast<std::size_t>(slot)]) {
            bytes[at] = static_cast<char>(*code);
            if (format.clearsByteAfterItem) {
                bytes[at + 1] = '\0';
            }
        }
        const auto uses = content.uses[static_cast<std::size_t>(slot)];
        if (uses && format.firstUses) {
            bytes[static_cast<qsizetype>(format.uses(slot))] = static_cast<char>(*uses);
        }
    }
    return bytes;
}

// ---- The window's fields, from its design --------------------------------------------------

std::optional<std::size_t> WindowField::offset(const dunmarrow::testing::GameFormat& format) const {
    switch (holds) {
        case Holds::Name:
        case Holds::Number:
            return format.*offsetOf;
        case Holds::ItemList:
            return format.item(slot - 1);
        case Holds::Uses:
            return format.firstUses ? std::optional(format.uses(slot - 1)) : std::nullopt;
    }
    return std::nullopt;
}

namespace {

using dunmarrow::testing::GameFormat;

std::vector<WindowField> makeWindowFields() {
    constexpr qint64 kInt16Smallest = -32768;
    constexpr qint64 kInt16Largest = 32767;
    constexpr qint64 kInt32Smallest = -2147483648LL;
    constexpr qint64 kInt32Largest = 2147483647;
    // Rows lie 24 pixels apart from the top of the first; the left labels end at x = 105.
    const auto row = [](int index) { return 80 + 24 * index; };
    const auto left = [&](const char* name, const char* label, const char* caption, int line,
                          int tab, Holds holds, qint64 smallest, qint64 largest,
                          std::size_t GameFormat::*offset) {
        const bool widest = QString::fromLatin1(label) == QStringLiteral("lblSpellPointsCurrent");
        return WindowField{name,
                           caption,
                           label,
                           caption,
                           holds,
                           smallest,
                           largest,
                           0,
                           tab,
                           QRect(112, row(line), 121, 21),
                           QRect(widest ? 0 : 16, row(line), widest ? 105 : 89, 17),
                           offset};
    };
    std::vector<WindowField> fields{
        left("txtName", "lblName", "Name", 0, 0, Holds::Name, 0, 0, &GameFormat::nameOffset),
        left("txtExperience", "lblExperience", "Experience", 1, 1, Holds::Number, kInt32Smallest,
             kInt32Largest, &GameFormat::experience),
        left("txtGold", "lblGold", "Gold", 2, 2, Holds::Number, kInt32Smallest, kInt32Largest,
             &GameFormat::gold),
        left("txtHitPointsMax", "lblHitPointsMax", "Hit Points (Max)", 3, 3, Holds::Number,
             kInt16Smallest, kInt16Largest, &GameFormat::hitPointsMax),
        left("txtHitPointsCurrent", "lblHitPointsCurrent", "Hit Points (Current)", 4, 4,
             Holds::Number, kInt16Smallest, kInt16Largest, &GameFormat::hitPointsCurrent),
        left("txtSpellPointsMax", "lblSpellPointsMax", "Spell Points (Max)", 5, 13, Holds::Number,
             kInt16Smallest, kInt16Largest, &GameFormat::spellPointsMax),
        left("txtSpellPointsCurrent", "lblSpellPointsCurrent", "Spell Points (Current)", 6, 14,
             Holds::Number, kInt16Smallest, kInt16Largest, &GameFormat::spellPointsCurrent),
    };
    for (int slot = 1; slot <= 8; ++slot) {
        const QString item = QStringLiteral("Item #%1").arg(slot);
        fields.push_back({QStringLiteral("cboItem%1").arg(slot), item,
                          QStringLiteral("lblItem%1").arg(slot), item, Holds::ItemList, 0, 127,
                          slot, 4 + slot, QRect(288, row(slot - 1), 113, 21),
                          QRect(240, row(slot - 1), 41, 17), nullptr});
    }
    for (int slot = 1; slot <= 8; ++slot) {
        const QString item = QStringLiteral("Item #%1").arg(slot);
        fields.push_back({QStringLiteral("txtItem%1Extra").arg(slot), item, QString(),
                          QStringLiteral("Uses of ") + item, Holds::Uses, 0, 255, slot, 14 + slot,
                          QRect(408, row(slot - 1), 41, 21), QRect(), nullptr});
    }
    return fields;
}

}  // namespace

const std::vector<WindowField>& windowFields() {
    static const std::vector<WindowField> fields = makeWindowFields();
    return fields;
}

const WindowField& windowField(Field field) {
    return windowFields()[static_cast<std::size_t>(field)];
}

const WindowField& itemListField(int slot) {
    return windowFields()[static_cast<std::size_t>(6 + slot)];
}

const WindowField& usesField(int slot) {
    return windowFields()[static_cast<std::size_t>(14 + slot)];
}

std::vector<const WindowField*> numberFields() {
    std::vector<const WindowField*> numbers;
    for (const WindowField& field : windowFields()) {
        if (field.holds == Holds::Number) {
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
    state << QStringLiteral("%1: %2").arg(
        kUsesHeading,
        child<QLabel>(window, kUsesHeading)->palette().color(QPalette::WindowText).name());
    return state;
}
