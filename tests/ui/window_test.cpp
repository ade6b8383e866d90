// The window as the user first sees it, its layout, and its eight item slots.

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "format_facts.h"
#include "main_window.h"
#include "product.h"
#include "test_support.h"

namespace {

using dunmarrow::testing::ItemNameFact;
using dunmarrow::testing::kCodesPresetToNoUses;
using dunmarrow::testing::kItemNameFacts;

// Every label of the form: the fields' captions and the heading of the uses column.
QStringList labels() {
    // Collects the captions in the order windowFields() gives them, skipping fields whose label is
    // empty because they have no caption of their own.
    QStringList names;
    for (const WindowField& field : windowFields()) {
        if (!field.label.isEmpty()) {
            names << field.label;
        }
    }
    // The uses heading is not one of the fields, so it is appended last by hand.
    return names << kUsesHeading;
}

// Types text as key presses carrying it, one character at a time (any character, unlike
// QTest::keyClicks, which knows only Latin-1 keys).
void typeText(QWidget* widget, const QString& text) {
    // toUcs4 yields whole code points, so a character outside the basic plane, such as the emoji
    // row's U+1F600, is sent as one event carrying both of its UTF-16 units rather than as two
    // halves.
    for (const char32_t character : text.toUcs4()) {
        const QString one = QString::fromUcs4(&character, 1);
        // With Qt::Key_unknown the receiving widget can only go by the event's text, so each
        // character is tested on its own merits; every press is followed by its release.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, one);
        QApplication::sendEvent(widget, &release);
    }
}

// Object names of slot's item list and uses field; callers pass slots 1 to 8.
QString itemList(int slot) {
    return itemListField(slot).name;
}
QString usesName(int slot) {
    return usesField(slot).name;
}

// The fields in the order the Tab key walks them, the uses counts only when they are enabled.
QStringList tabSequence(bool withUses) {
    std::vector<const WindowField*> fields;
    for (const WindowField& field : windowFields()) {
        // Uses fields are dropped when withUses is false because they are disabled then, and Tab
        // skips disabled widgets.
        if (withUses || field.fact->holds != Holds::Uses) {
            fields.push_back(&field);
        }
    }
    // The result is the field names in ascending tabPosition, the order tabOrder expects focus to
    // visit them.
    std::sort(fields.begin(), fields.end(), [](const WindowField* a, const WindowField* b) {
        return a->tabPosition < b->tabPosition;
    });
    QStringList order;
    for (const WindowField* field : fields) {
        order << field->name;
    }
    return order;
}

// The first of the widest item names of both games that the name field's text area is too
// narrow for; empty when it shows them all.
QString nameCutOff(const QLineEdit* name) {
    // The option is filled as the line edit itself would fill it, so the style reports the
    // rectangle the text is actually drawn in, after frame and margins, not the widget's outer
    // width.
    QStyleOptionFrame option;
    option.initFrom(name);
    option.lineWidth = name->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, name);
    const QRect contents =
        name->style()->subElementRect(QStyle::SE_LineEditContents, &option, name);
    // The three names are tried in order and the first one wider than that area is returned, so a
    // non-empty result names a concrete name that would be cut.
    for (const QString& text : {QStringLiteral("Mastermage Fgn"), QStringLiteral("Kiel's Compass"),
                                QStringLiteral("Drums of Death")}) {
        if (name->fontMetrics().horizontalAdvance(text) > contents.width()) {
            return text;
        }
    }
    // An empty QString means every name fits; callers compare against QString().
    return {};
}

// A game-2 record with the given item code and uses count in slot 3 and "None" elsewhere.
QByteArray game2Record(int slot3Code, int slot3Uses) {
    // Only the name is set here; the comment above states the other slots read as "None". Index 2
    // is slot 3 because the arrays count from 0.
    RecordContent zara{.name = "Zara"};
    zara.items[2] = static_cast<quint8>(slot3Code);
    zara.uses[2] = static_cast<quint8>(slot3Uses);
    return characterRecord(dunmarrow::testing::kGameTwo, zara, 0, false);
}

}  // namespace

// Each private slot is a test function run in turn, and a slot ending in _data supplies the rows
// for the test of the same name; editor_ and the child, lineOf and usesOf lookups come from
// WindowTestCase.
class WindowTest : public WindowTestCase {
    Q_OBJECT

private slots:
    void cleanup();

    void controlsStartEmpty_data();
    void controlsStartEmpty();
    void menuHoldsTheFourCommands();
    void captionIsTheProgramsName();
    void captionsAreYellowOnBlack();
    void geometryAtUnitScale_data();
    void geometryAtUnitScale();
    void geometryAtDefaultFontKeepsProportions_data();
    void geometryAtDefaultFontKeepsProportions();
    void nothingClippedAtDefaultFont();
    void nameFieldFitsTheWidestNameInAWideFont();
    void onlyTheNameFieldIsWidenedForNames();
    void bannerAndIcon();
    void tabOrder_data();
    void tabOrder();
    void nameFieldLimits();
    void nameFieldRefusesCharactersWithoutByte_data();
    void nameFieldRefusesCharactersWithoutByte();
    void settingTheGameFillsItsNames_data();
    void settingTheGameFillsItsNames();
    void switchingGamesSwitchesUsesColumn();
    void switchingGamesLeavesNothingBehind();
    void pickPresetsUses_data();
    void pickPresetsUses();
    void repickingAfterEditPresetsAgain();
    void typedTextSelectsByName_data();
    void typedTextSelectsByName();
    void completerFindsAnyPartOfAName();
    void storedUsesReplacePresets();
    void everyItemOfBothGames_data();
    void everyItemOfBothGames();
};

// Runs after every test function; geometryAtUnitScale changes the application font, and resetting
// it here makes each later test build its window at the default font.
void WindowTest::cleanup() {
    WindowTestCase::cleanup();
    QApplication::setFont(QFont());
}

// One row per caption and per field, plus the uses heading: captions are expected right-aligned
// and enabled with their text, fields empty and left-aligned, and enabled unless they hold uses
// counts.
void WindowTest::controlsStartEmpty_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("enabled");

    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    for (const WindowField& field : windowFields()) {
        if (!field.label.isEmpty()) {
            QTest::newRow(qPrintable(field.label))
                << field.label << "QLabel" << field.caption << right << true;
        }
        // Fields holding item codes are expected to be combo boxes; every other field a line edit.
        const bool list = field.fact->holds == Holds::ItemCode;
        QTest::newRow(qPrintable(field.name)) << field.name << (list ? "QComboBox" : "QLineEdit")
                                              << "" << left << (field.fact->holds != Holds::Uses);
    }
    QTest::newRow("uses heading") << kUsesHeading << "QLabel"
                                  << "Uses" << int(Qt::AlignCenter) << true;
}

void WindowTest::controlsStartEmpty() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, enabled);

    // Looked up by object name; a null result fails with that name as the message.
    QWidget* widget = child<QWidget>(editor_->window.get(), name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    // className compares the exact class, so a subclass of QLabel or QLineEdit would fail this
    // row.
    QCOMPARE(widget->metaObject()->className(), kind);
    QCOMPARE(widget->isEnabled(), enabled);
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), text);
        QCOMPARE(int(label->alignment()), alignment);
        QCOMPARE(label->focusPolicy(), Qt::NoFocus);
        QVERIFY(!label->autoFillBackground());
    } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(field->text(), text);
        QCOMPARE(int(field->alignment()), alignment);
        // 14 characters for the name field; 32767 is QLineEdit's default maxLength, so every other
        // line edit is expected to have no limit set.
        QCOMPARE(field->maxLength(), name == windowField(Field::Name).name ? 14 : 32767);
    } else if (auto* list = qobject_cast<QComboBox*>(widget)) {
        // Editable with NoInsert: the user may type into the list, but typed text never becomes a
        // new entry.
        QVERIFY(list->isEditable());
        QCOMPARE(list->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(list->count(), 0);
        // Before any game is chosen the list has no entries and no selection, so its text is the
        // empty expected text.
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), text);
    }
    // A fresh window has no game until one is set or a character is opened.
    QCOMPARE(editor_->game(), std::nullopt);
}

void WindowTest::menuHoldsTheFourCommands() {
    const QList<QAction*> menus = editor_->window->menuBar()->actions();
    // Exactly two top-level menus, File then Help, checked in that order against the table below.
    QCOMPARE(menus.size(), 2);
    // Each tuple holds the menu's object name, its title, its entries' object names and their
    // captions; the ampersand marks the mnemonic letter.
    const QList<std::tuple<QString, QString, QStringList, QStringList>> expected{
        {"mnuFile",
         "&File",
         {"mnuOpen", "mnuSave", "mnuExit"},
         {"&Open a Character", "&Save a Character", "&Exit"}},
        {"mnuHelp", "&Help", {"mnuAbout"}, {"&About"}}};
    for (int m = 0; m < 2; ++m) {
        const auto& [menuName, title, names, captions] = expected[m];
        QMenu* menu = menus[m]->menu();
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->objectName(), menuName);
        QCOMPARE(menu->title(), title);
        const QList<QAction*> entries = menu->actions();
        QCOMPARE(entries.size(), names.size());
        for (int e = 0; e < entries.size(); ++e) {
            QCOMPARE(entries[e]->objectName(), names[e]);
            QCOMPARE(entries[e]->text(), captions[e]);
            // Entries are reached through their mnemonics only; none carries a keyboard shortcut.
            QVERIFY(entries[e]->shortcut().isEmpty());
            QVERIFY(entries[e]->isEnabled());
            QVERIFY(entries[e]->isVisible());
            QVERIFY(!entries[e]->isSeparator());
        }
    }
}

void WindowTest::captionsAreYellowOnBlack() {
    const QWidget* form = editor_->window->centralWidget();
    // Without autoFillBackground the palette's Window colour would not be painted, so the black
    // would not show.
    QVERIFY(form->autoFillBackground());
    QCOMPARE(form->palette().color(QPalette::Window), QColor(0, 0, 0));
    for (const QString& name : labels()) {
        QCOMPARE(child<QLabel>(editor_->window.get(), name)->palette().color(QPalette::WindowText),
                 QColor(255, 255, 0));
    }
    QVERIFY(editor_->window->styleSheet().isEmpty());  // colours come from the palette
}

void WindowTest::geometryAtUnitScale_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    for (const WindowField& field : windowFields()) {
        if (!field.label.isEmpty()) {
            QTest::newRow(qPrintable(field.label)) << field.label << field.labelGeometry;
        }
        QTest::newRow(qPrintable(field.name)) << field.name << field.geometry;
    }
    // The heading, banner and client area are not among windowFields(), so their design rectangles
    // are added here; the client area row is checked by size alone.
    QTest::newRow("uses heading") << kUsesHeading << QRect(408, 64, 41, 17);
    QTest::newRow("banner") << kBanner
                            << QRect(88, 8, DUNMARROW_BANNER_WIDTH, DUNMARROW_BANNER_HEIGHT);
    QTest::newRow("client area") << kForm << QRect(0, 0, 457, 276);
}

void WindowTest::geometryAtUnitScale() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    QFont tiny = QApplication::font();
    tiny.setPixelSize(6);
    // A 6-pixel font is small enough that the form is expected at its design size, so each control
    // must sit exactly on its design rectangle.
    QApplication::setFont(tiny);
    // A separate fixture is built after the font change because editor_'s window was already laid
    // out at the default font.
    const WindowFixture small;
    const QWidget* widget = child<QWidget>(small.window.get(), name);
    QVERIFY(widget != nullptr);
    // The client area's position depends on the menu bar above it, so only its size is compared.
    if (name == kForm) {
        QCOMPARE(widget->size(), geometry.size());
    } else {
        QCOMPARE(widget->geometry(), geometry);
    }
}

void WindowTest::geometryAtDefaultFontKeepsProportions_data() {
    // The same design rectangles are reused; this test checks them scaled instead of exactly.
    geometryAtUnitScale_data();
}

void WindowTest::geometryAtDefaultFontKeepsProportions() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    // The factor the whole form was scaled by, as its width tells it.
    const double scale = editor_->window->centralWidget()->width() / 457.0;
    // The form is never shrunk below its design size, so the default font must give a factor of at
    // least 1.
    QVERIFY(scale >= 1.0);
    const QWidget* widget = child<QWidget>(editor_->window.get(), name);
    // The client area is measured from the origin, as in the unit-scale test, so only its size
    // matters.
    const QRect actual = name == kForm ? QRect(QPoint(0, 0), widget->size()) : widget->geometry();
    // Allows one pixel for rounding: at scale 1.5 the banner's design x of 88 becomes 132, and 131
    // to 133 pass.
    const auto near = [scale](int design, int scaled) {
        return std::abs(design * scale - scaled) <= 1.0;
    };
    QVERIFY2(near(geometry.x(), actual.x()) && near(geometry.y(), actual.y()) &&
                 near(geometry.width(), actual.width()) && near(geometry.height(), actual.height()),
             qPrintable(QStringLiteral("scale %1").arg(scale)));
    QCOMPARE(editor_->window->minimumSize(), editor_->window->maximumSize());  // cannot be resized
}

void WindowTest::nothingClippedAtDefaultFont() {
    // Each caption's text must fit its label's contents rectangle in both width and font height.
    for (const QString& name : labels()) {
        const QLabel* label = child<QLabel>(editor_->window.get(), name);
        const QFontMetrics metrics = label->fontMetrics();
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->contentsRect().width() &&
                     metrics.height() <= label->contentsRect().height(),
                 qPrintable(name));
    }
    // Both games are checked because their item names differ, and either set may hold the widest
    // name.
    for (const dunmarrow::Game game : {dunmarrow::Game::One, dunmarrow::Game::Two}) {
        editor_->form().setGame(game);
        for (int slot = 1; slot <= 8; ++slot) {
            QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(slot));
            // AdjustToContents makes sizeHint account for the widest entry, so a hint wider than
            // the list means a name would be cut.
            list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            QVERIFY2(list->sizeHint().width() <= list->width(), qPrintable(itemList(slot)));
            // Measures the edit field of an editable combo box through the style, the area the
            // chosen name is drawn in, and requires a full line of text to fit its height.
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = true;
            const QRect field = list->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                              QStyle::SC_ComboBoxEditField, list);
            QVERIFY(list->fontMetrics().height() <= field.height());
        }
    }
    // At the default font the name field must already show every sample name.
    QCOMPARE(nameCutOff(lineOf(editor_->window.get(), Field::Name)), QString());
}

// The name field alone is widened for the names: in a font whose letters stand far apart, the
// form grows until the widest name fits it, though every other control fits at a smaller scale.
void WindowTest::nameFieldFitsTheWidestNameInAWideFont() {
    QLineEdit* name = lineOf(editor_->window.get(), Field::Name);
    QFont spaced = name->font();
    // Six extra pixels between letters widen every name without changing the other controls'
    // captions much.
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    name->setFont(spaced);
    // Checks first that the wide font does cut a name, so the second comparison proves that
    // fitToFont widened the form.
    QVERIFY(!nameCutOff(name).isEmpty());
    editor_->form().fitToFont();
    QCOMPARE(nameCutOff(name), QString());
}

// A limit on the length of another field does not make it a field for names.
void WindowTest::onlyTheNameFieldIsWidenedForNames() {
    // Size of the form as fitted at the default font, before the uses fields get a length limit.
    const QSize fitted = editor_->form().size();
    for (int slot = 1; slot <= 8; ++slot) {
        // A limit of 3 characters on the uses fields must not make fitToFont treat them like the
        // 14-character name field.
        usesOf(editor_->window.get(), slot)->setMaxLength(3);
    }
    editor_->form().fitToFont();
    QCOMPARE(editor_->form().size(), fitted);
}

void WindowTest::bannerAndIcon() {
    const QLabel* banner = child<QLabel>(editor_->window.get(), kBanner);
    const QPixmap picture = banner->pixmap();
    // Dividing by devicePixelRatio gives the logical size, so a high-density banner still matches
    // the design size.
    QCOMPARE(picture.size() / picture.devicePixelRatio(),
             QSize(DUNMARROW_BANNER_WIDTH, DUNMARROW_BANNER_HEIGHT));
    QVERIFY(!banner->hasScaledContents());
    // Converting to RGB32 drops alpha, so the set collects every distinct colour, and the banner
    // must use exactly black and white.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_RGB32);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    QCOMPARE(colours, (QSet<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    QVERIFY(!editor_->window->windowIcon().isNull());
    const QList<QSize> iconSizes = editor_->window->windowIcon().availableSizes();
    // The icon must offer both a 32 and a 64 pixel size.
    QVERIFY(iconSizes.contains(QSize(32, 32)) && iconSizes.contains(QSize(64, 64)));
}

void WindowTest::tabOrder_data() {
    QTest::addColumn<bool>("game2");
    QTest::newRow("no character") << false;
    QTest::newRow("game-2 character") << true;
}

void WindowTest::tabOrder() {
    QFETCH(bool, game2);
    // With a game-2 character open the uses fields are enabled and so join the Tab chain.
    if (game2) {
        editor_->open(editor_->files.write("hero.tw", game2Record(1, 3)));
    }
    // The window must be shown and active, otherwise focusWidget is null and the key clicks reach
    // no widget.
    editor_->window->show();
    editor_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor_->window.get()));
    QLineEdit* name = lineOf(editor_->window.get(), Field::Name);
    // Focus starts on the name field, the first stop of the expected sequence.
    QCOMPARE(QApplication::focusWidget(), name);

    const QStringList expected = tabSequence(game2);
    QStringList visited;
    // The loop takes exactly as many Tab steps as there are expected fields, recording each stop
    // before pressing Tab, so the wrap back to the start is not checked.
    for (int step = 0; step < expected.size(); ++step) {
        QWidget* focused = QApplication::focusWidget();
        // An editable combo box gives focus to its inner line edit, so this climbs parents until
        // it reaches a widget whose name is expected.
        while (focused != nullptr && !expected.contains(focused->objectName())) {
            focused = focused->parentWidget();  // an item list's own line edit
        }
        QVERIFY(focused != nullptr);
        visited << focused->objectName();
        // The key goes to the widget that really has focus, the inner line edit, not to the
        // ancestor found above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
}

void WindowTest::nameFieldLimits() {
    QLineEdit* name = lineOf(editor_->window.get(), Field::Name);
    name->setFocus();
    // Fifteen letters are typed and maxLength 14 drops the last; setText is truncated by the same
    // limit.
    QTest::keyClicks(name, "ABCDEFGHIJKLMNO");
    QCOMPARE(name->text(), QStringLiteral("ABCDEFGHIJKLMN"));
    name->setText(QStringLiteral("Abcdefghijklmno"));
    QCOMPARE(name->text(), QStringLiteral("Abcdefghijklmn"));
}

void WindowTest::nameFieldRefusesCharactersWithoutByte_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    // Each row types one character and says whether the name field must accept it; the first three
    // are accepted and the rest refused.
    QTest::newRow("e acute") << QStringLiteral("\u00e9") << true;
    QTest::newRow("euro sign") << QStringLiteral("\u20ac") << true;
    QTest::newRow("y diaeresis") << QStringLiteral("\u00ff") << true;
    QTest::newRow("cjk") << QStringLiteral("\u4e2d") << false;
    QTest::newRow("c with caron") << QStringLiteral("\u010d") << false;
    // This character lies outside the basic plane, so it is built from one code point and takes
    // two UTF-16 units.
    QTest::newRow("emoji") << QString::fromUcs4(U"\U0001F600", 1) << false;
}

void WindowTest::nameFieldRefusesCharactersWithoutByte() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QLineEdit* name = lineOf(editor_->window.get(), Field::Name);
    name->setText(QStringLiteral("Ann"));
    // The cursor is placed after "Ann" so an accepted character is appended to the end.
    name->setCursorPosition(3);
    typeText(name, typed);
    QCOMPARE(name->text(), accepted ? QStringLiteral("Ann") + typed : QStringLiteral("Ann"));
}

void WindowTest::settingTheGameFillsItsNames_data() {
    QTest::addColumn<dunmarrow::Game>("game");
    QTest::addColumn<QStringList>("names");  // at positions 0, 8, 18, 127
    QTest::addColumn<QColor>("heading");
    QTest::addColumn<bool>("usesEnabled");
    // In game 1 the uses heading is grey and the uses fields disabled; game 2 shows the heading
    // yellow and enables them.
    QTest::newRow("game 1") << dunmarrow::Game::One
                            << QStringList{"None", "Mace", "Leather Glvs.", "Spectre Snare"}
                            << QColor(192, 192, 192) << false;
    QTest::newRow("game 2") << dunmarrow::Game::Two
                            << QStringList{"None", "Long Bow", "Leather Glvs", "Spectre Snare"}
                            << QColor(255, 255, 0) << true;
}

void WindowTest::settingTheGameFillsItsNames() {
    QFETCH(dunmarrow::Game, game);
    QFETCH(QStringList, names);
    QFETCH(QColor, heading);
    QFETCH(bool, usesEnabled);

    editor_->form().setGame(game);
    for (int slot = 1; slot <= 8; ++slot) {
        const QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(slot));
        // Each list holds 128 entries, one per code from 0 to 127.
        QCOMPARE(list->count(), 128);
        // Setting the game fills the lists but selects nothing.
        QCOMPARE(list->currentIndex(), -1);
        const int positions[] = {0, 8, 18, 127};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(list->itemText(positions[i]), names[i]);
            // Each entry also carries its code as its data, as the design asks of the lists.
            QCOMPARE(list->itemData(positions[i]).toInt(), positions[i]);
        }
        const QLineEdit* uses = child<QLineEdit>(editor_->window.get(), usesName(slot));
        QCOMPARE(uses->isEnabled(), usesEnabled);
        // Setting the game on a fresh window leaves every uses field empty.
        QVERIFY(uses->text().isEmpty());
    }
    QCOMPARE(
        child<QLabel>(editor_->window.get(), kUsesHeading)->palette().color(QPalette::WindowText),
        heading);
}

void WindowTest::switchingGamesSwitchesUsesColumn() {
    // Slot 3 holds code 12 with a stored count of 7, which the uses field shows once the file is
    // open.
    editor_->open(editor_->files.write("hero.tw", game2Record(12, 7)));
    QLineEdit* uses3 = child<QLineEdit>(editor_->window.get(), usesName(3));
    QCOMPARE(uses3->text(), QStringLiteral("7"));

    // Switching to game 1 disables and empties the uses field of every slot.
    editor_->form().setGame(dunmarrow::Game::One);
    for (int slot = 1; slot <= 8; ++slot) {
        const QLineEdit* uses = child<QLineEdit>(editor_->window.get(), usesName(slot));
        QVERIFY(!uses->isEnabled());
        QVERIFY(uses->text().isEmpty());
    }
    uses3->setText(QStringLiteral("kept"));
    editor_->form().setGame(dunmarrow::Game::Two);
    // Switching back enables the field again, but its text stays whatever was last written, and
    // slot 3's selection is cleared to -1.
    QVERIFY(uses3->isEnabled());
    QCOMPARE(uses3->text(), QStringLiteral("kept"));  // texts stay until a loader sets them
    QCOMPARE(child<QComboBox>(editor_->window.get(), itemList(3))->currentIndex(), -1);
}

void WindowTest::switchingGamesLeavesNothingBehind() {
    // Each switch must reuse what the lists have: objects left behind by every switch would
    // make the window grow, and each later switch slower, for as long as it is open.
    editor_->form().setGame(dunmarrow::Game::One);
    // One round is run before counting, so the baseline already includes whatever both games'
    // setups create.
    editor_->form().setGame(dunmarrow::Game::Two);
    // Every descendant object of the window is counted, not only widgets.
    const qsizetype objects = editor_->window->findChildren<QObject*>().size();
    for (int round = 0; round < 20; ++round) {
        editor_->form().setGame(dunmarrow::Game::One);
        editor_->form().setGame(dunmarrow::Game::Two);
    }
    QCOMPARE(editor_->window->findChildren<QObject*>().size(), objects);
    // After twenty rounds the list still holds game 2's names, with "Long Bow" at position 8.
    QCOMPARE(child<QComboBox>(editor_->window.get(), itemList(8))->itemText(8),
             QStringLiteral("Long Bow"));
}

void WindowTest::pickPresetsUses_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("uses");
    // Each row gives a code picked in slot 3 and the uses text it must leave; game 1's row expects
    // an empty text because its uses fields are disabled.
    QTest::newRow("game 2: Torch") << "hero.tw" << 1 << "255";
    QTest::newRow("game 2: Leather Armor") << "hero.tw" << 12 << "0";
    QTest::newRow("game 2: None") << "hero.tw" << 0 << "0";
    QTest::newRow("game 2: Thor's Hammer") << "hero.tw" << 107 << "0";
    QTest::newRow("game 2: Spectre Snare") << "hero.tw" << 127 << "255";
    QTest::newRow("game 1: Torch") << "hero.tpw" << 1 << "";
}

void WindowTest::pickPresetsUses() {
    QFETCH(QString, file);
    QFETCH(int, code);
    QFETCH(QString, uses);

    QByteArray record = game2Record(60, 9);  // slot 3 holds an item that is not picked below
    record.resize(77);
    // The resized record must open without any message before the pick is tried.
    editor_->open(editor_->files.write(file, record));
    QVERIFY(editor_->script->messages.isEmpty());
    QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(3));
    // The position in the list equals the item code, so the code doubles as the index.
    list->setCurrentIndex(code);
    // The pick replaces the loaded count of 9 with the code's preset.
    QCOMPARE(child<QLineEdit>(editor_->window.get(), usesName(3))->text(), uses);
}

void WindowTest::repickingAfterEditPresetsAgain() {
    editor_->open(editor_->files.write("hero.tw", game2Record(1, 3)));
    QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(3));
    QLineEdit* uses = child<QLineEdit>(editor_->window.get(), usesName(3));
    QCOMPARE(uses->text(), QStringLiteral("3"));

    // The user picks the entry that is already selected from the drop-down list.
    list->showPopup();
    // Return in the popup reselects code 1, which is already current, yet the count changes from
    // the loaded 3 to the preset 255, so the form reacts to the user's pick and not only to a
    // change of index.
    QTest::keyClick(list->view(), Qt::Key_Return);
    QCOMPARE(uses->text(), QStringLiteral("255"));

    // A hand-edited count is overwritten by the preset when the same entry is picked again.
    uses->setText(QStringLiteral("17"));
    list->showPopup();
    QTest::keyClick(list->view(), Qt::Key_Return);
    QCOMPARE(uses->text(), QStringLiteral("255"));

    // With nothing selected, a notification leaves the count alone.
    uses->setText(QStringLiteral("17"));
    list->setCurrentIndex(-1);
    QCOMPARE(uses->text(), QStringLiteral("17"));
}

void WindowTest::typedTextSelectsByName_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("shown");
    QTest::newRow("exact name") << "Long Bow" << 8 << "Long Bow";
    QTest::newRow("other case") << "lONG bOW" << 8 << "Long Bow";
    // "Torch!" at position 112 is a different entry from "Torch" at code 1.
    QTest::newRow("name with mark") << "torch!" << 112 << "Torch!";
    QTest::newRow("unknown name") << "Excalibur" << -1 << "Excalibur";
    // Neither an unknown name nor part of a name selects anything; the typed text stays shown with
    // index -1.
    QTest::newRow("part of a name") << "Bow" << -1 << "Bow";
}

void WindowTest::typedTextSelectsByName() {
    QFETCH(QString, typed);
    QFETCH(int, position);
    QFETCH(QString, shown);

    editor_->open(editor_->files.write("hero.tw", game2Record(1, 3)));
    QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(3));
    // Selecting all first makes the typed text replace the loaded "Torch" instead of being added
    // to it.
    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), typed);
    QCOMPARE(list->currentIndex(), position);
    QCOMPARE(list->currentText(), shown);
    // Only a matched name applies the preset; with no match the count is left unchecked.
    if (position >= 0) {
        QCOMPARE(child<QLineEdit>(editor_->window.get(), usesName(3))->text(),
                 QStringLiteral("255"));
    }
}

void WindowTest::completerFindsAnyPartOfAName() {
    editor_->open(editor_->files.write("hero.tw", game2Record(1, 3)));
    QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(3));
    list->lineEdit()->selectAll();
    // Upper-case "BOW" still finds both bows, so the completer matches any part of a name
    // regardless of case.
    QTest::keyClicks(list->lineEdit(), "BOW");
    QCompleter* completer = list->completer();
    QStringList offered;
    // setCurrentRow returns false once the row is past the last completion, which ends the loop.
    for (int row = 0; completer->setCurrentRow(row); ++row) {
        offered << completer->currentCompletion();
    }
    QCOMPARE(offered, (QStringList{"Long Bow", "Bard Bow"}));
}

void WindowTest::storedUsesReplacePresets() {
    editor_->open(editor_->files.write("hero.tw", game2Record(12, 7)));
    QCOMPARE(child<QComboBox>(editor_->window.get(), itemList(3))->currentText(),
             QStringLiteral("Leather Armor"));
    QCOMPARE(child<QLineEdit>(editor_->window.get(), usesName(3))->text(), QStringLiteral("7"));
    // Every other slot holds "None", whose preset would be 0: the stored 0 shows.
    QCOMPARE(child<QLineEdit>(editor_->window.get(), usesName(1))->text(), QStringLiteral("0"));
}

void WindowTest::captionIsTheProgramsName() {
    // DUNMARROW_NAME is expected both before and after a character file is opened.
    const QString caption = QStringLiteral(DUNMARROW_NAME);
    QCOMPARE(editor_->window->windowTitle(), caption);
    editor_->open(editor_->files.write("hero.tw", game2Record(12, 7)));
    editor_->window->show();
    // The window must be shown and exposed before it has a native window handle whose title can be
    // read.
    QVERIFY(QTest::qWaitForWindowExposed(editor_->window.get()));
    QCOMPARE(editor_->window->windowHandle()->title(), caption);  // not the file's name
}

void WindowTest::everyItemOfBothGames_data() {
    // The rows come from addGameRows, which supplies the game column read below.
    addGameRows();
}

// Every list shows every item under the game's own name at the position of its code, and
// picking it in a slot of game 2 presets the slot's uses count.
void WindowTest::everyItemOfBothGames() {
    QFETCH(dunmarrow::Game, game);
    editor_->form().setGame(game);
    for (int slot = 1; slot <= 8; ++slot) {
        QComboBox* list = child<QComboBox>(editor_->window.get(), itemList(slot));
        const QLineEdit* uses = child<QLineEdit>(editor_->window.get(), usesName(slot));
        // Each list must hold exactly one entry for each item-name fact.
        QCOMPARE(list->count(), static_cast<int>(kItemNameFacts.size()));
        for (int code = 0; code < list->count(); ++code) {
            const ItemNameFact& names = kItemNameFacts[static_cast<std::size_t>(code)];
            // names.of(game) gives that game's name for the code, read as Latin-1.
            QCOMPARE(list->itemText(code), QString::fromLatin1(names.of(game)));
            list->setCurrentIndex(code);
            // Codes listed in kCodesPresetToNoUses preset a count of 0 and every other code 255;
            // game 1 expects an empty count because its uses fields are disabled.
            const bool none = std::find(kCodesPresetToNoUses.begin(), kCodesPresetToNoUses.end(),
                                        code) != kCodesPresetToNoUses.end();
            QCOMPARE(uses->text(), game == dunmarrow::Game::One ? QString()
                                   : none                       ? QStringLiteral("0")
                                                                : QStringLiteral("255"));
        }
    }
}

// QTEST_MAIN creates the application and runs every test slot; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
