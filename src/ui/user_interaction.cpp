#include "user_interaction.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <utility>
#include <vector>

#include "system_path.h"
#include "window_texts.h"

namespace dunmarrow {

namespace {

// Qt's file dialog writes its history, last folder and layout to the settings that every Qt
// program of the user shares ("QtProject": a file in the configuration folder, a registry key on
// Windows) when it is destroyed, whatever the program wants. The editor keeps no settings, so
// its dialog is never destroyed: it is kept here until the program ends.
void keepUntilExit(QFileDialog* dialog) {
    // Never freed, so that nothing destroys what it holds when the program ends.
    static auto* kept = new std::vector<QFileDialog*>;
    dialog->setParent(nullptr);
    kept->push_back(dialog);
}

}  // namespace

DesktopInteraction::DesktopInteraction(QWidget* parent) : parent_(parent) {}

DesktopInteraction::~DesktopInteraction() {
    // Taken from the window before the window deletes its children.
    if (fileDialog_ != nullptr) {
        keepUntilExit(fileDialog_);
    }
}

QFileDialog* DesktopInteraction::fileDialog() {
    if (fileDialog_ == nullptr) {
        fileDialog_ = new QFileDialog(parent_, texts::kOpenDialogTitle);
        fileDialog_->setObjectName(QStringLiteral("filedlg"));
        fileDialog_->setAcceptMode(QFileDialog::AcceptOpen);
        fileDialog_->setFileMode(QFileDialog::ExistingFile);
        fileDialog_->setNameFilters(texts::characterFileFilters());
        QObject::connect(fileDialog_, &QDialog::finished, fileDialog_, [this](int answer) {
            std::optional<CharacterFile> file;
            const QStringList chosen = fileDialog_->selectedFiles();
            if (answer == QDialog::Accepted && !chosen.isEmpty()) {
                lastFolder_ = QFileInfo(chosen.constFirst()).absolutePath();
                file = CharacterFile{chosen.constFirst(), systemPath(chosen.constFirst())};
            }
            // Taken first: the completion may ask again.
            if (Chosen then = std::exchange(chosen_, nullptr)) {
                then(file);
            }
        });
        prepareFileDialog();
    }
    return fileDialog_;
}

void DesktopInteraction::prepareFileDialog() {
    QFileDialog* dialog = fileDialog();
    const QString folder = lastFolder_.isEmpty() ? QDir::homePath() : lastFolder_;
    dialog->setDirectory(folder);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        // Qt's own dialog keeps the name chosen last in its name box.
        name->clear();
    } else {
#ifdef Q_OS_WIN
        // The system's dialog is given the file chosen last as its name unless it is given
        // another selection; a folder selects no name.
        dialog->selectFile(folder);
#endif
    }
    dialog->selectNameFilter(texts::characterFileFilters().constFirst());
}

void DesktopInteraction::chooseCharacterFile(Chosen chosen) {
    QFileDialog* dialog = fileDialog();
    prepareFileDialog();
    chosen_ = std::move(chosen);
    dialog->open();
}

namespace {

// Anything around an @ up to a space, a quotation mark or an angle bracket.
const QRegularExpression& emailAddress() {
    static const QRegularExpression address(QStringLiteral(R"([^\s<>"]+@[^\s<>"]+)"));
    return address;
}

// Whether plain text laid out in that font and width breaks a line inside an e-mail address.
bool splitsAnAddress(const QString& text, const QFont& font, int width) {
    QTextDocument document;
    document.setDefaultFont(font);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    document.setTextWidth(width);
    document.documentLayout()->documentSize();  // lays the text out
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (const QRegularExpressionMatch& address : emailAddress().globalMatch(block.text())) {
            for (int line = 1; line < layout->lineCount(); ++line) {
                const int start = layout->lineAt(line).textStart();
                if (start > address.capturedStart() && start < address.capturedEnd()) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Widens a message box's text, where needed, so that no line breaks inside an e-mail address:
// the box's own wrapping would break one at its hyphen. The text itself is left as it is.
class AddressKeeper : public QObject {
public:
    AddressKeeper(QMessageBox* box, QLabel* label) : QObject(box), box_(box), label_(label) {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && !adjusting_ && box_->isVisible()) {
            keepAddressesWhole();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void keepAddressesWhole() {
        const int frame = label_->width() - label_->contentsRect().width();
        const int widest = label_->screen()->availableGeometry().width() / 2;
        int width = label_->contentsRect().width();
        while (width < widest && splitsAnAddress(box_->text(), label_->font(), width)) {
            ++width;
        }
        if (width == label_->contentsRect().width()) {
            return;
        }
        adjusting_ = true;
        label_->setMinimumWidth(width + frame);
        box_->setText(box_->text());  // sizes the box again for the wider text
        adjusting_ = false;
    }

    QMessageBox* box_;
    QLabel* label_;
    bool adjusting_ = false;
};

}  // namespace

QMessageBox* makeMessageBox(QMessageBox::Icon icon, const QString& text, const QString& details,
                            QWidget* parent) {
    auto* box = new QMessageBox(icon, texts::kProgramTitle, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Shown as the plain text it is, whatever it holds (a path may look like markup).
    box->setTextFormat(Qt::PlainText);
    box->setDetailedText(details);
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        new AddressKeeper(box, label);
    }
    return box;
}

void DesktopInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                     const QString& details, Closed closed) {
    QMessageBox* box = makeMessageBox(icon, text, details, parent_);
    QObject::connect(box, &QDialog::finished, box, [closed = std::move(closed)] {
        if (closed) {
            closed();
        }
    });
    box->open();
}

QDate DesktopInteraction::today() const {
    return QDate::currentDate();
}

}  // namespace dunmarrow
