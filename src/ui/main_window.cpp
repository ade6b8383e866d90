#include "main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <memory>

#include "busy_cursor.h"
#include "character_form.h"
#include "pictures.h"
#include "system_path.h"
#include "ui_main_window.h"
#include "window_texts.h"

namespace dunmarrow {

namespace {

// The one local file, not a folder, that a drag carries; nothing when it carries anything else:
// several files, a folder, a remote address, text.
std::optional<QString> draggedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) {
        return std::nullopt;
    }
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.constFirst().isLocalFile()) {
        return std::nullopt;
    }
    const QString path = urls.constFirst().toLocalFile();
    if (path.isEmpty() || QFileInfo(path).isDir()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace

MainWindow::MainWindow(const InteractionMaker& makeInteraction, QWidget* parent)
    : QMainWindow(parent),
      ui_(std::make_unique<Ui::MainWindow>()),
      interaction_(makeInteraction(this)) {
    Q_ASSERT(interaction_ != nullptr);
    setFileAccess(systemFileAccess());
    ui_->setupUi(this);
    setWindowTitle(texts::kProgramTitle);
    form_ = ui_->centralwidget;
    ui_->imgBanner->setAccessibleName(texts::kProgramTitle);
    ui_->imgBanner->lower();  // first on the form, before the captions, as it is seen
    setWindowIcon(pictures::applicationIcon());
    drawBanner();
    createActions();
    acceptFileDrops();
    fixFrame();
    centreOnScreen();
}

MainWindow::~MainWindow() = default;

void MainWindow::createActions() {
    connect(ui_->mnuOpen, &QAction::triggered, this, &MainWindow::open);
    connect(ui_->mnuSave, &QAction::triggered, this, &MainWindow::save);
    connect(ui_->mnuExit, &QAction::triggered, this, &MainWindow::close);
    connect(ui_->mnuAbout, &QAction::triggered, this, &MainWindow::about);
}

// The banner is drawn for the pixel ratio of the screen the window is on, again only when that
// differs from the ratio it was drawn for.
void MainWindow::drawBanner() {
    QLabel* banner = ui_->imgBanner;
    if (banner->pixmap().isNull() || banner->pixmap().devicePixelRatio() != devicePixelRatioF()) {
        banner->setPixmap(pictures::banner(devicePixelRatioF()));
    }
}

// The form fits the font in use, and the window fits the form and the menu, at a size the user
// cannot change.
void MainWindow::fixFrame() {
    form_->fitToFont();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    layout()->activate();
}

void MainWindow::acceptFileDrops() {
    setAcceptDrops(true);
    // The text fields take dropped text as they always do; a dragged file is the window's,
    // wherever it is dropped.
    for (QWidget* field : findChildren<QLineEdit*>()) {
        field->installEventFilter(this);
    }
    for (QWidget* list : findChildren<QComboBox*>()) {
        list->installEventFilter(this);
    }
}

void MainWindow::centreOnScreen() {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(shownOn->geometry().center());
    move(frame.topLeft());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only now is the window's frame known; centre the whole frame, not the client area.
    if (!centredAfterShow_ && !event->spontaneous()) {
        centredAfterShow_ = true;
        adjustSize();
        centreOnScreen();
        drawBanner();
        connect(windowHandle(), &QWindow::screenChanged, this, &MainWindow::drawBanner);
    }
}

void MainWindow::setFileAccess(FileAccess& files) {
    ownFiles_ = answeredAtOnce(files);
    files_ = ownFiles_.get();
}

void MainWindow::setFileAccess(AsyncFileAccess& files) {
    ownFiles_.reset();
    files_ = &files;
}

void MainWindow::setBusy(bool busy) {
    if (busy_ != busy) {
        busy_ = busy;
        emit busyChanged(busy);
    }
}

void MainWindow::tell(QMessageBox::Icon icon, const QString& text, const QString& details) {
    setBusy(false);
    interaction_->showMessage(icon, text, details, nullptr);
}

// Exit asks nothing; only a file call under way keeps the window until it has answered.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (busy_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::open() {
    if (busy_) {
        return;
    }
    setBusy(true);
    interaction_->chooseCharacterFile([this](const std::optional<CharacterFile>& chosen) {
        if (chosen) {
            load(*chosen);
        } else {
            setBusy(false);  // cancelled: the character and its file stay as they were
        }
    });
}

bool MainWindow::openFile(const CharacterFile& file) {
    if (busy_ || QApplication::activeModalWidget() != nullptr) {
        return false;
    }
    setBusy(true);
    load(file);
    return true;
}

void MainWindow::load(const CharacterFile& file) {
    const std::optional<Game> game = gameOfPath(file.name.toStdString());
    if (!game) {
        setBusy(false);  // a file of neither game loads nothing and says nothing
        return;
    }
    auto busyPointer = std::make_shared<std::optional<BusyCursor>>(std::in_place);
    // The whole record is read and checked before anything in the window changes, so that a
    // file that fails leaves the shown character, and the file Save writes it to, as they were.
    loadCharacter(
        *files_, file.key, *game,
        [this, file, game = *game, busyPointer](const Result<Character, Failure>& loaded) {
            busyPointer->reset();
            if (!loaded.ok()) {
                tell(QMessageBox::Warning, texts::loadFailure(),
                     texts::loadFailureDetails(file.name, texts::reason(loaded.error())));
                return;
            }
            form_->setGame(game);
            form_->setCharacter(loaded.value());
            loadedFile_ = file;
            setBusy(false);
        });
}

// Takes a drag that carries one file, as if the file had been chosen in Open, and refuses any
// other. Returns false only for a drag that carries no files, which a text field may take.
bool MainWindow::handleFileDrag(QDropEvent* event) {
    const auto path = draggedFile(event->mimeData());
    if (!path) {
        event->ignore();
        return event->mimeData() != nullptr && event->mimeData()->hasUrls();
    }
    event->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        // Opened once the drop is over, so that a message does not keep the dragging program
        // waiting for the drop's answer.
        const auto openDropped = [this, file = *path] {
            openFile(CharacterFile{file, systemPath(file)});
        };
        QMetaObject::invokeMethod(this, openDropped, Qt::QueuedConnection);
    }
    return true;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    handleFileDrag(event);
}

void MainWindow::dragMoveEvent(QDragMoveEvent* event) {
    handleFileDrag(event);
}

void MainWindow::dropEvent(QDropEvent* event) {
    handleFileDrag(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            // A drag of text is left to the field; a drag of files is taken or refused here.
            return handleFileDrag(static_cast<QDropEvent*>(event));
        default:
            return QMainWindow::eventFilter(watched, event);
    }
}

void MainWindow::save() {
    if (busy_) {
        return;
    }
    form_->repairNumbers();
    const std::optional<Game> game = form_->game();  // the game of the file loaded last
    if (!loadedFile_ || !game) {
        return;  // nothing has been loaded, so there is nowhere to save to
    }
    const Result<Character, FieldProblem> fields = form_->character(*game);
    if (!fields.ok()) {
        tell(QMessageBox::Warning, texts::fieldNotSaved(fields.error()));
        return;
    }
    setBusy(true);
    saveCharacter(
        *files_, loadedFile_->key, *game, fields.value(),
        [this, name = loadedFile_->name](const Result<Done, Failure>& saved) {
            if (!saved.ok()) {
                const FileError* fileError = fileErrorIn(saved.error());
                tell(QMessageBox::Warning,
                     texts::saveFailed(name, texts::reason(saved.error()),
                                       fileError != nullptr && fileError->fileMayBeChanged));
                return;
            }
            setBusy(false);
        });
}

void MainWindow::about() {
    if (busy_) {
        return;
    }
    tell(QMessageBox::Information, texts::about(interaction_->today()));
}

}  // namespace dunmarrow
