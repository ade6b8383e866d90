// The real dialogs behind the window's questions: the open dialog and the message boxes.

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <filesystem>
#include <functional>
#include <optional>
#include <variant>

#include "desktop_interaction.h"
#include "main_window.h"
#include "message_box.h"
#include "product.h"
#include "system_path.h"
#include "test_support.h"

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    void openDialogSettings();
    void openDialogAnswers_data();
    void openDialogAnswers();
    void eachOpenStartsAfresh();
    void messageBoxes_data();
    void messageBoxes();
    void messagesKeepAddressesWhole_data();
    void messagesKeepAddressesWhole();
    void messageHoldsTheWindowUntilClosed();
};

namespace {

// What the open dialog shows as it opens.
struct OpenDialogState {
    QString folder;  // canonical
    QString name;
    bool nameReplacedByTyping = false;  // empty, or wholly selected
    QString filter;
    QString shownFilter;
};

QString canonical(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

OpenDialogState stateOf(QFileDialog* dialog) {
    const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const auto* filters = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    return {canonical(dialog->directory().absolutePath()), name->text(),
            name->text().isEmpty() || name->selectedText() == name->text(),
            dialog->selectedNameFilter(), filters->currentText()};
}

// The text a label shows, and its lines as laid out in the label's width and font: the lines of
// one paragraph are joined by a line feed, the paragraphs by two.
struct ShownText {
    QString text;
    QString lines;
};

ShownText shownText(const QLabel* label) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(label->text()))) {
        document.setHtml(label->text());
    } else {
        document.setPlainText(label->text());
    }
    document.setTextWidth(label->contentsRect().width());
    document.documentLayout()->documentSize();  // lays the text out
    ShownText shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        const QString separator = block == document.begin() ? QString() : QStringLiteral("\n");
        shown.text += separator + text;
        shown.lines += separator;
        const QTextLayout* layout = block.layout();
        for (int line = 0; line < layout->lineCount(); ++line) {
            shown.lines +=
                (line == 0 ? QString() : QStringLiteral("\n")) +
                text.mid(layout->lineAt(line).textStart(), layout->lineAt(line).textLength());
        }
    }
    // A line break inside a paragraph is a line separator.
    shown.text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    shown.lines.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return shown;
}

// Asks for a file and answers in the open dialog: the dialog opens modal to the window and the
// call returns at once; `answer` then acts in it as the user would. Returns the name the choice
// reported, an empty text for a cancel; fails when it reported nothing, or not once.
QString chooseAndAnswer(dunmarrow::DesktopInteraction& desktop,
                        const std::function<void()>& answer) {
    int reports = 0;
    QString chosen;
    desktop.chooseCharacterFile([&](const std::optional<dunmarrow::CharacterFile>& file) {
        ++reports;
        if (file) {
            chosen = file->name;
            // The file calls find it by its path.
            const auto* path = std::get_if<std::filesystem::path>(&file->key);
            if (path == nullptr || *path != dunmarrow::systemPath(file->name)) {
                chosen = QStringLiteral("(a key that is not the chosen path)");
            }
        }
    });
    QFileDialog* dialog = desktop.fileDialog();
    if (!dialog->isVisible() || dialog->windowModality() != Qt::WindowModal || reports != 0) {
        return QStringLiteral("(the dialog did not open modal to the window)");
    }
    answer();
    return reports == 1 ? chosen : QStringLiteral("(%1 reports)").arg(reports);
}

// Shows a message through `show`, given the completion, and answers it with its own OK button
// once it shows, a child of `parent` (none: a window of its own), with that modality. Returns the
// box's facts as they were then; `closed` tells whether the message said so once.
struct ShownBox {
    QString title;
    QString text;
    int icon = -1;
    QList<QAbstractButton*> buttons;
    ShownText shown;
    bool closedOnce = false;
};

ShownBox showAndClose(const std::function<void(dunmarrow::UserInteraction::Closed)>& show,
                      const QWidget* parent, Qt::WindowModality modality) {
    int closed = 0;
    show([&] { ++closed; });
    ShownBox facts;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || box->parentWidget() != parent || !box->isVisible() ||
        box->windowModality() != modality || closed != 0) {
        return facts;
    }
    facts = {box->windowTitle(),
             box->text(),
             box->icon(),
             box->buttons(),
             shownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))),
             false};
    box->button(QMessageBox::Ok)->click();
    facts.closedOnce = closed == 1;
    return facts;
}

// The desktop's message, modal to the window.
ShownBox showAndClose(dunmarrow::DesktopInteraction& desktop, QWidget& window,
                      QMessageBox::Icon icon, const QString& text) {
    return showAndClose(
        [&](dunmarrow::UserInteraction::Closed closed) {
            desktop.showMessage(icon, text, {}, std::move(closed));
        },
        &window, Qt::WindowModal);
}

}  // namespace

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
    const QString chosen = chooseAndAnswer(desktop, [&] {
        dialog->selectFile(path);
        // as the dialog's own buttons do
        accept ? static_cast<QDialog*>(dialog)->accept() : dialog->reject();
    });
    QCOMPARE(chosen, accept ? path : QString());
    if (accept) {  // the next Open starts in the folder of this file
        QCOMPARE(QFileInfo(dialog->directory().absolutePath()).canonicalFilePath(),
                 QFileInfo(path).canonicalPath());
    }
}

// Every Open starts in the folder of the file chosen last (the home folder before any), with an
// empty name box and the first filter, whatever the user did in the dialog before.
void DialogsTest::eachOpenStartsAfresh() {
    FixtureFolder files;
    const QString chosen = files.write("hero1.tpw", QByteArray(77, '\0'));
    QVERIFY(QDir(files.path(".")).mkdir("elsewhere"));
    QWidget window;
    dunmarrow::DesktopInteraction desktop(&window);
    QFileDialog* dialog = desktop.fileDialog();
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    QList<OpenDialogState> opened;

    // The file is chosen.
    QCOMPARE(chooseAndAnswer(desktop,
                             [&] {
                                 opened << stateOf(dialog);
                                 dialog->selectFile(chosen);
                                 static_cast<QDialog*>(dialog)->accept();
                             }),
             chosen);
    // The other filter is picked, another folder entered, part of a name typed; then cancelled.
    QCOMPARE(chooseAndAnswer(desktop,
                             [&] {
                                 opened << stateOf(dialog);
                                 dialog->selectNameFilter(QStringLiteral("Dunmarrow 2 (*.tw)"));
                                 dialog->setDirectory(files.path("elsewhere"));
                                 QTest::keyClicks(
                                     dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                                     "her");
                                 dialog->reject();
                             }),
             QString());
    QCOMPARE(chooseAndAnswer(desktop,
                             [&] {
                                 opened << stateOf(dialog);
                                 dialog->reject();
                             }),
             QString());

    QCOMPARE(opened.size(), 3);
    const QStringList startFolders{canonical(QDir::homePath()), canonical(files.path(".")),
                                   canonical(files.path("."))};
    for (int open = 0; open < opened.size(); ++open) {
        const OpenDialogState& state = opened[open];
        QCOMPARE(state.folder, startFolders[open]);
        QVERIFY2(state.nameReplacedByTyping, qPrintable(state.name));
        QCOMPARE(state.filter, QStringLiteral("Dunmarrow 1 (*.tpw)"));
        QCOMPARE(state.shownFilter, QStringLiteral("Dunmarrow 1 (*.tpw)"));
    }
}

void DialogsTest::messageBoxes_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("page");  // the page's box: of no window, modal to the whole program
    for (const bool page : {false, true}) {
        const char* whose = page ? ", the page's" : "";
        QTest::addRow("exclamation%s", whose) << int(QMessageBox::Warning) << page;
        QTest::addRow("information%s", whose) << int(QMessageBox::Information) << page;
    }
}

void DialogsTest::messageBoxes() {
    QFETCH(int, icon);
    QFETCH(bool, page);
    const QString text = QStringLiteral("Line one\n\nLine two");
    QWidget window;
    dunmarrow::DesktopInteraction desktop(&window);
    const ShownBox box =
        page ? showAndClose(
                   [&](dunmarrow::UserInteraction::Closed closed) {
                       dunmarrow::showMessageBox(static_cast<QMessageBox::Icon>(icon), text, {},
                                                 nullptr, std::move(closed));
                   },
                   nullptr, Qt::ApplicationModal)
             : showAndClose(desktop, window, static_cast<QMessageBox::Icon>(icon), text);
    QCOMPARE(box.title, QStringLiteral(DUNMARROW_NAME));
    QCOMPARE(box.text, QStringLiteral("Line one\n\nLine two"));
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.buttons.size(), 1);
    QVERIFY(box.closedOnce);
}

void DialogsTest::messagesKeepAddressesWhole_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("pointSize");
    const QString about = QStringLiteral(
        DUNMARROW_NAME
        ", by the " DUNMARROW_NAME " team <" DUNMARROW_CONTACT_ADDRESS
        ">\n\n"
        "Beta Version.  This version does not yet edit Dunmarrow III characters.  That'll be "
        "coming in -10083 days.");
    const QString loadFailure = QStringLiteral(
        "There was an error loading this character.  If you'd like it fixed, E-Mail your "
        "character file to " DUNMARROW_SUPPORT_ADDRESS ", and we'll fix it right away.");
    // Sizes at which the line would otherwise break at the address's hyphen.
    for (const int size : {7, 9, 11, 13}) {
        QTest::addRow("about, %d pt", size) << about << DUNMARROW_CONTACT_ADDRESS << size;
    }
    for (const int size : {8, 11, 14}) {
        QTest::addRow("load failure, %d pt", size)
            << loadFailure << DUNMARROW_SUPPORT_ADDRESS << size;
    }
    // Text that looks like markup is shown as it is.
    QTest::newRow("a path like markup")
        << QStringLiteral(
               "The character could not be saved to \"/saves/<b>x</b>&amp;.tw\": "
               "the file could not be written.\n\nThe file was not changed.")
        << QString() << 9;
}

void DialogsTest::messagesKeepAddressesWhole() {
    QFETCH(QString, message);
    QFETCH(QString, address);
    QFETCH(int, pointSize);
    const QFont applicationFont = QApplication::font();
    QFont font = applicationFont;
    font.setPointSize(pointSize);
    QApplication::setFont(font);
    QWidget window;
    dunmarrow::DesktopInteraction desktop(&window);
    const ShownBox box = showAndClose(desktop, window, QMessageBox::Information, message);
    const ShownText shown = box.shown;
    QApplication::setFont(applicationFont);
    QVERIFY(box.closedOnce);

    QCOMPARE(shown.text, message);
    if (!address.isEmpty()) {
        QVERIFY2(shown.lines.contains(address), qPrintable(shown.lines));
    }
}

// The window is done with a file that failed as soon as it says so, but the message is modal: no
// other file is opened until it is closed.
void DialogsTest::messageHoldsTheWindowUntilClosed() {
    FixtureFolder files;
    const QString whole =
        files.write("whole.tw", characterRecord(dunmarrow::testing::kGameTwo, {.name = "Ann"}));
    const QString cut = files.write("cut.tw", FixtureFolder::read(whole).left(10));
    dunmarrow::MainWindow window(
        [](QWidget* parent) { return std::make_unique<dunmarrow::DesktopInteraction>(parent); });
    window.show();

    QVERIFY(window.openFile({cut, dunmarrow::systemPath(cut)}));
    auto* box = window.findChild<QMessageBox*>();
    QVERIFY(box != nullptr && box->isVisible());
    QCOMPARE(QApplication::activeModalWidget(), box);
    QVERIFY(!window.busy());
    QVERIFY(!window.openFile({whole, dunmarrow::systemPath(whole)}));

    box->button(QMessageBox::Ok)->click();
    QVERIFY(window.openFile({whole, dunmarrow::systemPath(whole)}));
    QCOMPARE(fieldText(&window, Field::Name), QStringLiteral("Ann"));
}

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
