#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "async_file_access.h"
#include "character_file.h"
#include "codec.h"
#include "game.h"
#include "user_interaction.h"

namespace Ui {
class MainWindow;
}

namespace dunmarrow {

class CharacterForm;

// The editor's one window: the title banner and the character's form under a menu of four
// commands, in a frame of fixed size. The form's fields are the only copy of the character
// between an open and a save; the window knows the file they came from, and is the only one that
// does. Its questions and its file calls answer through completions: while an Open or a Save
// waits for one, the window takes no other command.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window asks its questions of the interaction that makeInteraction makes for it.
    explicit MainWindow(const InteractionMaker& makeInteraction, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The file calls that Open and Save make; the system's unless a test or the page gives its
    // own, which must outlive the window.
    void setFileAccess(FileAccess& files);
    void setFileAccess(AsyncFileAccess& files);

    // Opens a character file as if it had been chosen in Open: a file of neither game opens
    // nothing and says nothing; a file that cannot be loaded leaves the window as it was.
    // Refused (false) while the window waits for an answer or shows a message.
    bool openFile(const CharacterFile& file);

    // Whether an Open or a Save is under way, from its command to its last answer.
    bool busy() const { return busy_; }

signals:
    // The window started waiting for a file or an answer (true), or is done with it (false).
    void busyChanged(bool busy);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void open();
    void save();
    void about();

private:
    void createActions();
    void acceptFileDrops();
    void drawBanner();
    void fixFrame();
    void centreOnScreen();
    bool handleFileDrag(QDropEvent* event);
    // Loads the file into the form, once the window is busy with it.
    void load(const CharacterFile& file);
    void setBusy(bool busy);
    // Ends the command under way and says what went wrong, without waiting for the message to be
    // closed: it is modal, so no command reaches the window while it is shown.
    void tell(QMessageBox::Icon icon, const QString& text, const QString& details = {});

    std::unique_ptr<Ui::MainWindow> ui_;
    CharacterForm* form_;
    std::unique_ptr<UserInteraction> interaction_;
    std::unique_ptr<AsyncFileAccess> ownFiles_;  // the calls given as answering at once
    AsyncFileAccess* files_ = nullptr;
    bool centredAfterShow_ = false;
    bool busy_ = false;

    // The file of the character the form shows, which Save writes into; nothing until a
    // character is loaded. An open that loads nothing leaves it as it was. Its game is the
    // form's (CharacterForm::game()).
    std::optional<CharacterFile> loadedFile_;
};

}  // namespace dunmarrow
