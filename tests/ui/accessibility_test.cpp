// What a screen reader says for each control, and the menu driven by its access keys alone.

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "main_window.h"
#include "product.h"
#include "test_support.h"

// Each test runs against the editor window that WindowTestCase keeps in editor_, and each _data
// function feeds its rows to the test of the same name.
class AccessibilityTest : public WindowTestCase {
    Q_OBJECT

private slots:

    void controlsAreNamedAfterTheirLabels_data();
    void controlsAreNamedAfterTheirLabels();
    void menuWorksThroughAccessKeys_data();
    void menuWorksThroughAccessKeys();
};

void AccessibilityTest::controlsAreNamedAfterTheirLabels_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");

    // An item code field gets two rows, one for the combo box and one for its line edit, and both
    // must carry the field's accessible name.
    for (const WindowField& field : windowFields()) {
        if (field.fact->holds == Holds::ItemCode) {
            QTest::newRow(qPrintable(field.name))
                << field.name << QAccessible::ComboBox << field.accessibleName;
            // The text of the list, where the cursor is while typing a name.
            QTest::newRow(qPrintable(field.name + " text"))
                << field.name + "/text" << QAccessible::EditableText << field.accessibleName;
        } else {
            QTest::newRow(qPrintable(field.name))
                << field.name << QAccessible::EditableText << field.accessibleName;
        }
    }
    // The banner is checked as a graphic that takes the product's name, not a field's.
    QTest::newRow("banner") << kBanner << QAccessible::Graphic << DUNMARROW_NAME;
}

void AccessibilityTest::controlsAreNamedAfterTheirLabels() {
    QFETCH(QString, control);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);

    QWidget* widget = nullptr;
    // A control ending in "/text" names a combo box's line edit: section('/', 0, 0) keeps what
    // comes before the slash, so "X/text" looks up the combo box "X" and then asks it for
    // lineEdit().
    if (control.endsWith("/text")) {
        const auto* list = child<QComboBox>(editor_->window.get(), control.section('/', 0, 0));
        QVERIFY(list != nullptr);
        widget = list->lineEdit();
    } else {
        widget = child<QWidget>(editor_->window.get(), control);
    }
    QVERIFY(widget != nullptr);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
}

void AccessibilityTest::menuWorksThroughAccessKeys_data() {
    QTest::addColumn<Qt::Key>("menuKey");
    QTest::addColumn<Qt::Key>("entryKey");
    QTest::addColumn<QString>("action");

    QTest::newRow("Alt+F, O") << Qt::Key_F << Qt::Key_O << "mnuOpen";
    QTest::newRow("Alt+F, S") << Qt::Key_F << Qt::Key_S << "mnuSave";
    QTest::newRow("Alt+F, E") << Qt::Key_F << Qt::Key_E << "mnuExit";
    QTest::newRow("Alt+H, A") << Qt::Key_H << Qt::Key_A << "mnuAbout";
}

void AccessibilityTest::menuWorksThroughAccessKeys() {
    QFETCH(Qt::Key, menuKey);
    QFETCH(Qt::Key, entryKey);
    QFETCH(QString, action);

    // The window must be shown and active before the key clicks, or Alt plus the key would reach
    // no focused window.
    editor_->window->show();
    editor_->window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(editor_->window.get()));
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QSignalSpy* chosen = nullptr;
    // Every action that is neither a submenu nor a separator gets a spy, so the test can prove
    // that only the chosen command fired; chosen points into spies, which own the spies.
    for (QAction* entry : editor_->window->findChildren<QAction*>()) {
        if (entry->menu() == nullptr && !entry->isSeparator()) {
            spies.push_back(std::make_unique<QSignalSpy>(entry, &QAction::triggered));
            if (entry->objectName() == action) {
                chosen = spies.back().get();
            }
        }
    }
    QVERIFY(chosen != nullptr);

    // Alt plus the menu key opens a popup through the event loop, so the test waits for it before
    // sending the entry key to that popup.
    QTest::keyClick(editor_->window.get(), menuKey, Qt::AltModifier);
    QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), entryKey);

    QTRY_COMPARE(chosen->count(), 1);
    for (const auto& spy : spies) {
        QCOMPARE(spy->count(), spy.get() == chosen ? 1 : 0);  // no other command ran
    }
    // Choosing an entry must also close the menu, leaving no popup open.
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
