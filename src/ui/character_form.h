#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "character.h"
#include "game.h"
#include "number.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QMainWindow;
class QWidget;

namespace Ui {
class MainWindow;
}

namespace dunmarrow {

class ItemListModel;

// A field whose text cannot be saved, and why.
struct FieldProblem {
    QString field;   // the field's caption, e.g. "Hit Points (Max)"
    QString reason;  // e.g. "is below the smallest value it can hold (-32768)"
};

// What a field of the form holds.
enum class FieldKind {
    Name,      // the character's name, a line of text
    Number,    // a whole number of a width, as decimal text
    ItemList,  // an item slot's list, whose selected position is the item code
    Uses,      // an item slot's uses count, a byte as decimal text; game 2 only
};

// One field of the form that holds part of the character.
struct FormField {
    FieldKind kind;
    QLineEdit* line;                         // every field but an item list
    QComboBox* list;                         // an item list
    QString caption;                         // how messages and screen readers name the field
    NumberWidth width = NumberWidth::Int32;  // numbers and uses counts
    int slot = -1;                           // item lists and uses counts: 0 to 7
    // How a number, an item code or a uses count is read from and stored in a character.
    std::function<std::int64_t(const Character&)> get{};
    std::function<void(Character&, std::int64_t)> set{};

    QWidget* widget() const;
};

// The character's form: the widgets of the window's design, the eight item slots, and the way
// between a character and the texts of its fields. It is given to a window, which shows it.
class CharacterForm : public QObject {
    Q_OBJECT

public:
    // Puts the form's widgets and menu into the window.
    explicit CharacterForm(QMainWindow* window);
    ~CharacterForm() override;

    // The widgets of the window's design.
    Ui::MainWindow& ui() { return *ui_; }

    // Every field of the character, in the order the Tab key walks them: the name, the numbers
    // as the form shows them, the eight item lists, then the eight uses counts.
    const std::vector<FormField>& fields() const { return fields_; }

    // The game whose item names the lists show; none before the first character is shown.
    std::optional<Game> game() const;

    // Fills the eight item lists with a game's item names, selecting nothing, and switches the
    // uses column on for game 2, off (and empty) for game 1.
    void setGame(Game game);

    // Puts a character of a game into the fields, whose lists show that game's names: the
    // items first, then (game 2) the uses counts, so that the stored counts replace the presets
    // that selecting the items makes.
    void show(const Character& character, Game game);

    // Reads the fields back as a character of a game, or the first field, in the order of
    // fields(), that cannot be saved.
    std::variant<Character, FieldProblem> read(Game game) const;

    // Puts the number fields into a form that can be saved, each on its own: a text that is
    // not a number becomes "0", a number above the largest value of its width becomes that
    // value. Nothing else is changed and nothing is reported.
    void repairNumbers();

    // The factor by which every position and size of the form is scaled to fit the font.
    double layoutScale() const { return layoutScale_; }

private:
    void buildFields();
    void setUpFields();
    void applyColours();
    void fitToFont(QMainWindow* window);
    void onItemSelected(int slot);
    void onItemTextEdited(int slot, const QString& text);

    std::unique_ptr<Ui::MainWindow> ui_;
    ItemListModel* itemNames_ = nullptr;
    std::vector<FormField> fields_;
    std::array<QComboBox*, kItemSlots> itemLists_{};
    std::array<QLineEdit*, kItemSlots> usesFields_{};
    double layoutScale_ = 1.0;
};

}  // namespace dunmarrow
