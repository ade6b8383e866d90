#pragma once

#include <QMainWindow>
#include <memory>
#include <optional>

#include "codec.h"
#include "game.h"
#include "user_interaction.h"

namespace dunmarrow {

class CharacterForm;

// The editor's one window: the character's form under a menu of four commands. The form's
// fields are the only copy of the character between an open and a save.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(std::unique_ptr<UserInteraction> interaction = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // The path chosen last in the Open dialog, whether or not a character was loaded from it.
    QString characterFileName() const { return characterFileName_; }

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
    void openCharacter();
    void saveCharacter();
    void showAbout();

private:
    void createActions();
    void acceptFileDrops();
    void centreOnScreen();
    void openPath(const QString& path);
    bool takeDrag(QDropEvent* event);
    std::optional<FileError> loadCharacter(const QString& path, Game game);

    CharacterForm* form_;
    std::unique_ptr<UserInteraction> interaction_;
    FileAccess* files_ = &systemFileAccess();
    bool centredAfterShow_ = false;

    // The game and the file of the character the form shows, which Save writes into; none
    // until a character is loaded. An open that loads nothing changes neither.
    std::optional<Game> game_;
    QString loadedFileName_;
    QString characterFileName_;
};

}  // namespace dunmarrow
