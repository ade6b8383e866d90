#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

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
// between an open and a save; the window knows the file they came from.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(std::unique_ptr<UserInteraction> interaction = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The file calls that Open and Save make; the system's unless a test substitutes its own,
    // which must outlive the window.
    void setFileAccess(FileAccess& files) { files_ = &files; }

protected:
    void showEvent(QShowEvent* event) override;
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
    void openFile(const QString& path);
    // A character file that has been loaded, and its game.
    struct LoadedFile {
        QString path;
        Game game;
    };

    Outcome<LoadedFile> loadFile(const QString& path, Game game);
    bool handleFileDrag(QDropEvent* event);

    std::unique_ptr<Ui::MainWindow> ui_;
    CharacterForm* form_;
    std::unique_ptr<UserInteraction> interaction_;
    FileAccess* files_ = &systemFileAccess();
    bool centredAfterShow_ = false;

    // The file of the character the form shows, which Save writes into; nothing until a
    // character is loaded. An open that loads nothing leaves it as it was.
    std::optional<LoadedFile> loadedFile_;
};

}  // namespace dunmarrow
