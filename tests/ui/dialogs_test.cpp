// The real dialogs behind the window's questions: the open dialog and the message boxes.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "test_support.h"
#include "user_interaction.h"

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void openDialogSettings();
    void openDialogAnswers_data();
    void openDialogAnswers();
    void messageBoxes_data();
    void messageBoxes();
};

void DialogsTest::openDialogSettings() {
    QWidget window;
    dunmarrow::DesktopInteraction desktop(&window);
    QFileDialog* dialog = desktop.fileDialog();
    QCOMPARE(dialog->objectName(), QStringLiteral("filedlg"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Open a Character"));
    QCOMPARE(dialog->nameFilters(), (QStringList{"Dunmarrow 1 (*.tpw)", "Dunmarrow 2 (*.tw)"}));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Dunmarrow 1 (*.tpw)"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QVERIFY(dialog->defaultSuffix().isEmpty());
    QCOMPARE(desktop.fileDialog(), dialog);  // one dialog for the window's life
}

void DialogsTest::openDialogAnswers_data() {
    QTest::addColumn<bool>("accept");
    QTest::newRow("file chosen") << true;
    QTest::newRow("cancelled") << false;
}

void DialogsTest::openDialogAnswers() {
    QFETCH(bool, accept);
    FixtureFolder files;
    const auto& format = dunmarrow::testing::kGameOne;
    const QString path =
        files.write(format.fileName, QByteArray(static_cast<qsizetype>(format.recordSize), '\0'));
    QWidget window;
    dunmarrow::DesktopInteraction desktop(&window);
    QFileDialog* dialog = desktop.fileDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QTimer::singleShot(0, dialog, [&] {
        dialog->selectFile(path);
        // as the dialog's own buttons do
        accept ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();
    });
    QCOMPARE(desktop.chooseCharacterFile(), accept ? path : QString());
    if (accept) {  // the next Open starts in the folder of this file
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(path).canonicalPath());
    }
}

void DialogsTest::messageBoxes_data() {
    QTest::addColumn<int>("icon");
    QTest::newRow("exclamation") << int(QMessageBox::Warning);
    QTest::newRow("information") << int(QMessageBox::Information);
}

void DialogsTest::messageBoxes() {
    QFETCH(int, icon);
    QWidget window;
    dunmarrow::DesktopInteraction desktop(&window);
    QString title;
    QString text;
    int shownIcon = -1;
    QList<QAbstractButton*> buttons;
    QTimer::singleShot(0, &window, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box != nullptr);
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        buttons = box->buttons();
        QCOMPARE(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    desktop.showMessage(static_cast<QMessageBox::Icon>(icon),
                        QStringLiteral("Line one\n\nLine two"));
    QCOMPARE(title, QStringLiteral("Dunmarrow Editor"));
    QCOMPARE(text, QStringLiteral("Line one\n\nLine two"));
    QCOMPARE(shownIcon, icon);
    QCOMPARE(buttons.size(), 1);
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
