#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "character.h"
#include "field_problem.h"
#include "game.h"
#include "number.h"
#include "result.h"

class QComboBox;
class QLineEdit;

namespace Ui {
class CharacterForm;
}

namespace dunmarrow {

class ItemListModel;

// The character's form, the window's central widget: the captions, the fields, the eight item
// slots with the item names their lists show, and the way between a character and the texts of
// its fields. The game of the names shown is the game of the character the fields hold.
class CharacterForm : public QWidget {
    Q_OBJECT

public:
    explicit CharacterForm(QWidget* parent = nullptr);
    ~CharacterForm() override;

    // The game whose item names the lists show; none before the first character is shown.
    std::optional<Game> game() const;

    // Fills the eight item lists with a game's item names, selecting nothing, and switches the
    // uses column on for game 2, off (and empty) for game 1. Nothing changes when the lists
    // show that game already.
    void setGame(Game game);

    // Puts a character of the game set into the fields: the items first, then (game 2) the uses
    // counts, so that the stored counts replace the presets that selecting the items makes.
    void setCharacter(const Character& character);

    // Reads the fields back as a character of the given game, the game of the file it is for,
    // or the first field, in the order the Tab key walks them, that cannot be saved. The uses
    // counts are read for game 2 only; for game 1 they stay 0, whatever the fields hold.
    Result<Character, FieldProblem> character(Game game) const;

    // Puts the number fields into a form that can be saved, each on its own: a text that is
    // not a number becomes "0", a number above the largest value its field holds becomes that
    // value. Nothing else is changed and nothing is reported.
    void repairNumbers();

    // Moves and resizes everything on the form, and fixes its size, so that with the font in
    // use every caption and item name fits and the proportions of the design hold.
    void fitToFont();

private:
    struct Field;

    void buildFields();
    void setUpFields();
    void applyColours();
    void onItemSelected(int slot);
    void onItemTextEdited(int slot, const QString& text);

    std::unique_ptr<Ui::CharacterForm> ui_;
    QSize designSize_;  // the client area the form is drawn for, below the menu bar
    ItemListModel* itemNames_ = nullptr;
    std::vector<Field> fields_;
    std::array<QComboBox*, kItemSlots> itemLists_{};
    std::array<QLineEdit*, kItemSlots> usesFields_{};
};

}  // namespace dunmarrow
