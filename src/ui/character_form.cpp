#include "character_form.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

#include "catalogue.h"
#include "character_fields.h"
#include "charset.h"
#include "colours.h"
#include "item_list_model.h"
#include "layout_scale.h"
#include "name_rule.h"
#include "name_validator.h"
#include "ui_character_form.h"

namespace dunmarrow {

namespace {

// Why a number text cannot be stored in a field of the given range.
FieldProblem numberProblem(const QString& caption, NumberProblem problem, NumberRange range) {
    switch (problem) {
        case NumberProblem::NotANumber:
            break;
        case NumberProblem::BelowSmallest:
            return {caption, FieldProblem::BelowSmallest{range.smallest}};
        case NumberProblem::AboveLargest:
            return {caption, FieldProblem::AboveLargest{range.largest}};
    }
    return {caption, FieldProblem::NotANumber{}};
}

// What a field of the form holds.
enum class Holds {
    Name,      // the character's name, a line of text
    Number,    // a number member of the character, as decimal text
    ItemList,  // an item slot's list, whose selected position is the item code
    Uses,      // an item slot's uses count, as decimal text; game 2 only
};

}  // namespace

// One field of the form that holds part of the character.
struct CharacterForm::Field {
    Holds holds;
    QLineEdit* line;  // every field but an item list
    QComboBox* list;  // an item list
    QString caption;  // how messages and screen readers name the field
    int slot;         // item lists and uses counts: 0 to 7
    FieldMember member;

    // The values a number or a uses count can hold: those of the member that keeps it.
    NumberRange range() const { return rangeOf(member); }

    QWidget* widget() const { return list != nullptr ? static_cast<QWidget*>(list) : line; }
};

CharacterForm::CharacterForm(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::CharacterForm>()) {
    ui_->setupUi(this);
    designSize_ = size();
    itemNames_ = new ItemListModel(this);
    ui_->txtName->setMaxLength(static_cast<int>(kMaxNameBytes));
    ui_->txtName->setValidator(new NameValidator(ui_->txtName));
    buildFields();
    setUpFields();
    applyColours();
    ui_->txtName->setFocus();
}

CharacterForm::~CharacterForm() = default;

void CharacterForm::buildFields() {
    Ui::CharacterForm& ui = *ui_;
    itemLists_ = {ui.cboItem1, ui.cboItem2, ui.cboItem3, ui.cboItem4,
                  ui.cboItem5, ui.cboItem6, ui.cboItem7, ui.cboItem8};
    usesFields_ = {ui.txtItem1Extra, ui.txtItem2Extra, ui.txtItem3Extra, ui.txtItem4Extra,
                   ui.txtItem5Extra, ui.txtItem6Extra, ui.txtItem7Extra, ui.txtItem8Extra};
    const std::array<const QLabel*, kItemSlots> itemLabels = {ui.lblItem1, ui.lblItem2, ui.lblItem3,
                                                              ui.lblItem4, ui.lblItem5, ui.lblItem6,
                                                              ui.lblItem7, ui.lblItem8};

    const auto add = [this](Holds holds, QLineEdit* line, QComboBox* list, const QString& caption,
                            FieldMember member, int slot = -1) {
        fields_.push_back({holds, line, list, caption, slot, std::move(member)});
    };
    add(Holds::Name, ui.txtName, nullptr, ui.lblName->text(), &Character::name);
    add(Holds::Number, ui.txtExperience, nullptr, ui.lblExperience->text(), &Character::experience);
    add(Holds::Number, ui.txtGold, nullptr, ui.lblGold->text(), &Character::gold);
    add(Holds::Number, ui.txtHitPointsMax, nullptr, ui.lblHitPointsMax->text(),
        &Character::hitPointsMax);
    add(Holds::Number, ui.txtHitPointsCurrent, nullptr, ui.lblHitPointsCurrent->text(),
        &Character::hitPointsCurrent);
    for (int slot = 0; slot < kItemSlots; ++slot) {
        add(Holds::ItemList, nullptr, itemLists_[slot], itemLabels[slot]->text(), itemSlot(slot),
            slot);
    }
    add(Holds::Number, ui.txtSpellPointsMax, nullptr, ui.lblSpellPointsMax->text(),
        &Character::spellPointsMax);
    add(Holds::Number, ui.txtSpellPointsCurrent, nullptr, ui.lblSpellPointsCurrent->text(),
        &Character::spellPointsCurrent);
    for (int slot = 0; slot < kItemSlots; ++slot) {
        add(Holds::Uses, usesFields_[slot], nullptr,
            QStringLiteral("Uses of %1").arg(itemLabels[slot]->text()), usesSlot(slot), slot);
    }
}

void CharacterForm::setUpFields() {
    QWidget* previous = nullptr;
    for (const Field& field : fields_) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, field.widget());
        }
        previous = field.widget();
        // A screen reader names every field after its caption, an item list also while the
        // cursor is in its text.
        field.widget()->setAccessibleName(field.caption);
        if (field.holds != Holds::ItemList) {
            continue;
        }
        QComboBox* list = field.list;
        list->lineEdit()->setAccessibleName(field.caption);
        list->setModel(itemNames_);
        // Typing helps to find one of the 128 items: any part of a name, in any case. The list
        // made its completer when the form made it editable, and gave it its model.
        QCompleter* completer = list->completer();
        Q_ASSERT(completer != nullptr && completer->model() == itemNames_);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);

        const int slot = field.slot;
        connect(list, &QComboBox::currentIndexChanged, this,
                [this, slot] { onItemSelected(slot); });
        // Picking the entry that is already selected presets the uses count again.
        connect(list, &QComboBox::activated, this, [this, slot] { onItemSelected(slot); });
        connect(list->lineEdit(), &QLineEdit::textEdited, this,
                [this, slot](const QString& text) { onItemTextEdited(slot, text); });
    }
}

void CharacterForm::applyColours() {
    QPalette form = palette();
    form.setColor(QPalette::Window, Qt::black);
    setPalette(form);
    setAutoFillBackground(true);
    for (QLabel* label : findChildren<QLabel*>()) {
        colours::setTextColour(label, colours::kCaption);
    }
}

void CharacterForm::fitToFont() {
    // Item names are the longest names a character is likely to carry.
    const QStringList names = itemNames_->names(Game::One) + itemNames_->names(Game::Two);
    applyLayoutScale(this, designSize_, requiredLayoutScale(this, names, ui_->txtName));
}

std::optional<Game> CharacterForm::game() const {
    return itemNames_->game();
}

void CharacterForm::setGame(Game game) {
    if (itemNames_->game() == game) {
        return;
    }
    std::vector<QSignalBlocker> quiet;
    quiet.reserve(itemLists_.size());
    for (QComboBox* list : itemLists_) {
        quiet.emplace_back(list);
    }
    itemNames_->setGame(game);
    for (QComboBox* list : itemLists_) {
        list->setCurrentIndex(-1);
    }
    const bool usesCount = game == Game::Two;
    colours::setTextColour(ui_->lblItemExtra,
                           usesCount ? colours::kCaption : colours::kInactiveColumn);
    for (QLineEdit* uses : usesFields_) {
        uses->setEnabled(usesCount);
        if (!usesCount) {
            uses->clear();
        }
    }
}

void CharacterForm::setCharacter(const Character& character) {
    const std::optional<Game> game = itemNames_->game();
    for (const Field& field : fields_) {
        switch (field.holds) {
            case Holds::Name:
                field.line->setText(QString::fromStdU32String(decodeName(character.name)));
                break;
            case Holds::Number:
                field.line->setText(QString::number(numberIn(character, field.member)));
                break;
            case Holds::ItemList:
                field.list->setCurrentIndex(static_cast<int>(numberIn(character, field.member)));
                break;
            case Holds::Uses:
                if (game == Game::Two) {
                    field.line->setText(QString::number(numberIn(character, field.member)));
                }
                break;
        }
    }
}

Result<Character, FieldProblem> CharacterForm::character(Game game) const {
    Character character;
    for (const Field& field : fields_) {
        switch (field.holds) {
            case Holds::Name: {
                const std::u32string name = field.line->text().toStdU32String();
                if (const Result<Done, NameProblem> checked = checkName(name); !checked.ok()) {
                    return FieldProblem{field.caption, FieldProblem::BadName{checked.error()}};
                }
                character.name = encodeName(name).value_or(std::string());
                break;
            }
            case Holds::ItemList: {
                const QComboBox* list = field.list;
                if (list->currentIndex() < 0) {
                    return FieldProblem{field.caption,
                                        FieldProblem::NamesNoItem{list->currentText()}};
                }
                setNumber(character, field.member, list->currentIndex());
                break;
            }
            case Holds::Uses:
                if (game != Game::Two) {
                    break;
                }
                [[fallthrough]];
            case Holds::Number: {
                const Result<std::int64_t, NumberProblem> number =
                    toWholeNumber(field.line->text().toStdString(), field.range());
                if (!number.ok()) {
                    return numberProblem(field.caption, number.error(), field.range());
                }
                setNumber(character, field.member, number.value());
                break;
            }
        }
    }
    return character;
}

void CharacterForm::repairNumbers() {
    for (const Field& field : fields_) {
        if (field.holds != Holds::Number) {
            continue;
        }
        if (const auto repaired = repairedNumber(field.line->text().toStdString(), field.range())) {
            field.line->setText(QString::number(*repaired));
        }
    }
}

void CharacterForm::onItemSelected(int slot) {
    const int code = itemLists_[slot]->currentIndex();
    if (itemNames_->game() != Game::Two || code < 0) {
        return;
    }
    usesFields_[slot]->setText(QString::number(presetUses(code)));
}

void CharacterForm::onItemTextEdited(int slot, const QString& text) {
    QComboBox* list = itemLists_[slot];
    const int named = list->findText(text, Qt::MatchFixedString);  // ignores case
    if (named == list->currentIndex()) {
        return;
    }
    if (named >= 0) {
        list->setCurrentIndex(named);
        return;
    }
    // Text that names no item selects nothing, but stays as typed.
    QLineEdit* edit = list->lineEdit();
    const int cursor = edit->cursorPosition();
    list->setCurrentIndex(-1);
    edit->setText(text);
    edit->setCursorPosition(cursor);
}

}  // namespace dunmarrow
