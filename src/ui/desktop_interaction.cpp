#include "desktop_interaction.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <utility>
#include <vector>

#include "message_box.h"
#include "registry_keys.h"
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

// As it is made, Qt's file dialog reads its history and last folder from those shared settings.
// On Windows, opening them creates their registry key (Software\QtProject\OrganizationDefaults
// under HKEY_CURRENT_USER), which Qt opens for writing: the keys the dialog created are removed
// again while they hold nothing; settings that another Qt program keeps there stay.
QFileDialog* makeFileDialog(QWidget* parent) {
#ifdef Q_OS_WIN
    UserRegistry registry;
    CreatedKeys created(registry, {QStringLiteral("Software\\QtProject"),
                                   QStringLiteral("Software\\QtProject\\OrganizationDefaults")});
    auto* dialog = new QFileDialog(parent, texts::kOpenDialogTitle);
    created.removeCreated();
    return dialog;
#else
    return new QFileDialog(parent, texts::kOpenDialogTitle);
#endif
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
        fileDialog_ = makeFileDialog(parent_);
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

void DesktopInteraction::showMessage(QMessageBox::Icon icon, const QString& text,
                                     const QString& details, Closed closed) {
    showMessageBox(icon, text, details, parent_, std::move(closed));
}

QDate DesktopInteraction::today() const {
    return QDate::currentDate();
}

}  // namespace dunmarrow
