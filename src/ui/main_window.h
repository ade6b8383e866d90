#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <variant>

#include "character.h"
#include "codec.h"
#include "game.h"
#include "user_interaction.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
struct NumericField;

namespace Ui {
class MainWindow;
}

// A field whose text cannot be saved, and why.
struct FieldProblem {
    QString field;   // the field's caption, e.g. "Hit Points (Max)"
    QString reason;  // e.g. "is below the smallest value it can hold (-32768)"
};

// The editor's one window: the character's fields, the eight item slots and the commands of
// its menu. The fields are the only copy of the character between an open and a save.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(std::unique_ptr<UserInteraction> interaction = nullptr,
                        QWidget* parent = nullptr);
    ~MainWindow() override;

    // 0 until a character is loaded, then the game whose layout the fields hold.
    int currentGame() const { return currentGame_; }
    // The path chosen last in the Open dialog, whether or not a character was loaded from it.
    QString characterFileName() const { return characterFileName_; }
    // The file the shown character was loaded from, which Save writes; empty before the first
    // load.
    QString loadedFileName() const { return loadedFileName_; }
    // The factor by which every position and size of the form is scaled to fit the font.
    double layoutScale() const { return layoutScale_; }

    // Fills the eight item lists with a game's item names and switches the uses column.
    void loadItems(dunmarrow::Game game);

    // Puts a character into the fields: the item lists first, then the uses counts, so the
    // stored counts replace the presets that selecting the items makes.
    void showCharacter(const dunmarrow::Character& character, dunmarrow::Game game);

    // Reads the fields back as a character of a game, or the first field that cannot be saved.
    std::variant<dunmarrow::Character, FieldProblem> characterFromFields(
        dunmarrow::Game game) const;

    // The commands of the menu.
    void openCharacter();
    void saveCharacter();
    void showAbout();

    // The file calls that Open and Save make; the system's unless a test substitutes its own,
    // which must outlive the window.
    void setFileAccess(dunmarrow::FileAccess& files) { files_ = &files; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void connectCommands();
    void setUpItemSlots();
    void applyColours();
    void applyLayoutScale();
    void centreOnScreen();
    void onItemSelected(int slot);
    void onItemTextEdited(int slot, const QString& text);
    std::optional<dunmarrow::FileError> loadCharacter(const QString& path, dunmarrow::Game game);
    std::array<NumericField, 6> numericFields() const;

    std::unique_ptr<Ui::MainWindow> ui_;
    std::unique_ptr<UserInteraction> interaction_;
    dunmarrow::FileAccess* files_ = &dunmarrow::systemFileAccess();
    std::array<QComboBox*, dunmarrow::kItemSlots> itemLists_{};
    std::array<QLineEdit*, dunmarrow::kItemSlots> usesFields_{};
    std::array<QLabel*, dunmarrow::kItemSlots> itemLabels_{};
    // The item names of each game; the lists show one of them through a model they share.
    std::array<QStandardItemModel*, 2> itemModels_{};
    double layoutScale_ = 1.0;
    bool centredAfterShow_ = false;

    int currentGame_ = 0;
    QString characterFileName_;
    // The file whose character the fields hold; empty until a character is loaded.
    QString loadedFileName_;
};
