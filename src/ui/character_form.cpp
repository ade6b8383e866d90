#include "character_form.h"

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalBlocker>

#include "catalogue.h"
#include "charset.h"
#include "colours.h"
#include "item_list_model.h"
#include "layout_scale.h"
#include "name_validator.h"
#include "pictures.h"
#include "ui_main_window.h"

namespace dunmarrow {

namespace {

// The client area the form is designed for, below the menu bar.
constexpr QSize kDesignClientSize{457, 276};

// A number field bound to a member of the character.
template <typename Value>
FormField numberField(QLineEdit* line, const QLabel* label, NumberWidth width,
                      Value Character::*member) {
    return {FieldKind::Number,
            line,
            nullptr,
            label->text(),
            width,
            -1,
            [member](const Character& character) { return std::int64_t{character.*member}; },
            [member](Character& character, std::int64_t value) {
                character.*member = static_cast<Value>(value);
            }};
}

// Why a number text cannot be stored in a field of the given width, or nothing when it can.
std::optional<QString> numberProblem(const WholeNumber& number, NumberWidth width) {
    switch (number.status) {
        case NumberStatus::Ok:
            return std::nullopt;
        case NumberStatus::NotANumber:
            return QStringLiteral("is not a number");
        case NumberStatus::BelowSmallest:
            return QStringLiteral("is below the smallest value it can hold (%1)")
                .arg(smallestValue(width));
        case NumberStatus::AboveLargest:
            return QStringLiteral("is above the largest value it can hold (%1)")
                .arg(largestValue(width));
    }
    return QStringLiteral("cannot be read");
}

// Why the name text cannot be stored, or nothing when it can.
std::optional<QString> nameProblem(const std::u32string& name) {
    for (const char32_t letter : name) {
        if (!byteFromCharacter(letter)) {
            return QStringLiteral("holds the character \"%1\", which a character file cannot store")
                .arg(QString::fromUcs4(&letter, 1));
        }
    }
    if (encodeName(name).value_or(std::string()).size() > kMaxNameBytes) {
        return QStringLiteral("is longer than %1 characters").arg(kMaxNameBytes);
    }
    return std::nullopt;
}

}  // namespace

QWidget* FormField::widget() const {
    if (list != nullptr) {
        return list;
    }
    return line;
}

CharacterForm::CharacterForm(QMainWindow* window)
    : QObject(window), ui_(std::make_unique<Ui::MainWindow>()) {
    ui_->setupUi(window);
    itemNames_ = new ItemListModel(this);
    ui_->Image1->setPixmap(pictures::banner(window->devicePixelRatioF()));
    ui_->txtName->setValidator(new NameValidator(ui_->txtName));
    buildFields();
    setUpFields();
    applyColours();
    fitToFont(window);
    ui_->txtName->setFocus();
}

CharacterForm::~CharacterForm() = default;

void CharacterForm::buildFields() {
    Ui::MainWindow& ui = *ui_;
    itemLists_ = {ui.cboItem1, ui.cboItem2, ui.cboItem3, ui.cboItem4,
                  ui.cboItem5, ui.cboItem6, ui.cboItem7, ui.cboItem8};
    usesFields_ = {ui.txtItem1Extra, ui.txtItem2Extra, ui.txtItem3Extra, ui.txtItem4Extra,
                   ui.txtItem5Extra, ui.txtItem6Extra, ui.txtItem7Extra, ui.txtItem8Extra};
    const std::array<const QLabel*, kItemSlots> itemLabels = {ui.Label6,  ui.Label15, ui.Label14,
                                                              ui.Label13, ui.Label12, ui.Label11,
                                                              ui.Label10, ui.Label9};

    fields_.push_back({FieldKind::Name, ui.txtName, nullptr, ui.Label1->text()});
    fields_.push_back(
        numberField(ui.txtExperience, ui.Label2, NumberWidth::Int32, &Character::experience));
    fields_.push_back(numberField(ui.txtGold, ui.Label3, NumberWidth::Int32, &Character::gold));
    fields_.push_back(
        numberField(ui.txtHitPointsMax, ui.Label4, NumberWidth::Int16, &Character::hitPointsMax));
    fields_.push_back(numberField(ui.txtHitPointsCurrent, ui.Label5, NumberWidth::Int16,
                                  &Character::hitPointsCurrent));
    for (int slot = 0; slot < kItemSlots; ++slot) {
        fields_.push_back({FieldKind::ItemList, nullptr, itemLists_[slot], itemLabels[slot]->text(),
                           NumberWidth::Byte, slot,
                           [slot](const Character& character) { return character.items[slot]; },
                           [slot](Character& character, std::int64_t code) {
                               character.items[slot] = static_cast<std::uint8_t>(code);
                           }});
    }
    fields_.push_back(numberField(ui.txtSpellPointsMax, ui.Label7, NumberWidth::Int16,
                                  &Character::spellPointsMax));
    fields_.push_back(numberField(ui.txtSpellPointsCurrent, ui.Label8, NumberWidth::Int16,
                                  &Character::spellPointsCurrent));
    for (int slot = 0; slot < kItemSlots; ++slot) {
        fields_.push_back({FieldKind::Uses, usesFields_[slot], nullptr,
                           QStringLiteral("Uses of %1").arg(itemLabels[slot]->text()),
                           NumberWidth::Byte, slot,
                           [slot](const Character& character) { return character.uses[slot]; },
                           [slot](Character& character, std::int64_t uses) {
                               character.uses[slot] = static_cast<std::uint8_t>(uses);
                           }});
    }
}

void CharacterForm::setUpFields() {
    QWidget* previous = nullptr;
    for (const FormField& field : fields_) {
        if (previous != nullptr) {
            QWidget::setTabOrder(previous, field.widget());
        }
        previous = field.widget();
        // A screen reader names every field after its caption, an item list also while the
        // cursor is in its text.
        field.widget()->setAccessibleName(field.caption);
        if (field.kind != FieldKind::ItemList) {
            continue;
        }
        QComboBox* list = field.list;
        list->lineEdit()->setAccessibleName(field.caption);
        list->setModel(itemNames_);
        // Typing helps to find one of the 128 items: any part of a name, in any case.
        auto* completer = new QCompleter(itemNames_, list);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        list->setCompleter(completer);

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
    QPalette form = ui_->centralwidget->palette();
    form.setColor(QPalette::Window, Qt::black);
    ui_->centralwidget->setPalette(form);
    ui_->centralwidget->setAutoFillBackground(true);
    for (QLabel* label : ui_->centralwidget->findChildren<QLabel*>()) {
        colours::setTextColour(label, colours::kCaption);
    }
}

void CharacterForm::fitToFont(QMainWindow* window) {
    QStringList names = itemNames_->names(Game::One) + itemNames_->names(Game::Two);
    // Item names are the longest names a character is likely to carry.
    const QFontMetrics metrics = ui_->txtName->fontMetrics();
    QString widestName;
    int widestAdvance = -1;
    for (const QString& name : names) {
        const int advance = metrics.horizontalAdvance(name);
        if (advance > widestAdvance) {
            widestAdvance = advance;
            widestName = name;
        }
    }
    layoutScale_ = requiredLayoutScale(ui_->centralwidget, names, widestName);
    dunmarrow::applyLayoutScale(ui_->centralwidget, kDesignClientSize, layoutScale_);
    window->layout()->setSizeConstraint(QLayout::SetFixedSize);
    window->layout()->activate();
}

std::optional<Game> CharacterForm::game() const {
    return itemNames_->game();
}

void CharacterForm::setGame(Game game) {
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

void CharacterForm::show(const Character& character, Game game) {
    for (const FormField& field : fields_) {
        switch (field.kind) {
            case FieldKind::Name:
                field.line->setText(QString::fromStdU32String(decodeName(character.name)));
                break;
            case FieldKind::Number:
                field.line->setText(QString::number(field.get(character)));
                break;
            case FieldKind::ItemList:
                field.list->setCurrentIndex(static_cast<int>(field.get(character)));
                break;
            case FieldKind::Uses:
                if (game == Game::Two) {
                    field.line->setText(QString::number(field.get(character)));
                }
                break;
        }
    }
}

std::variant<Character, FieldProblem> CharacterForm::read(Game game) const {
    Character character;
    for (const FormField& field : fields_) {
        switch (field.kind) {
            case FieldKind::Name: {
                const std::u32string name = field.line->text().toStdU32String();
                if (const auto reason = nameProblem(name)) {
                    return FieldProblem{field.caption, *reason};
                }
                character.name = encodeName(name).value_or(std::string());
                break;
            }
            case FieldKind::ItemList: {
                const QComboBox* list = field.list;
                if (list->currentIndex() < 0) {
                    return FieldProblem{
                        field.caption,
                        QStringLiteral("names no item (\"%1\")").arg(list->currentText())};
                }
                field.set(character, list->currentIndex());
                break;
            }
            case FieldKind::Uses:
                if (game != Game::Two) {
                    break;
                }
                [[fallthrough]];
            case FieldKind::Number: {
                const WholeNumber number =
                    toWholeNumber(field.line->text().toStdString(), field.width);
                if (const auto reason = numberProblem(number, field.width)) {
                    return FieldProblem{field.caption, *reason};
                }
                field.set(character, number.value);
                break;
            }
        }
    }
    return character;
}

void CharacterForm::repairNumbers() {
    for (const FormField& field : fields_) {
        if (field.kind != FieldKind::Number) {
            continue;
        }
        QLineEdit* line = field.line;
        if (!isNumeric(line->text().toStdString())) {
            line->setText(QStringLiteral("0"));
        }
        const auto largest = largestValue(field.width);
        const auto value = numericValue(line->text().toStdString());
        if (value && *value > static_cast<double>(largest)) {
            line->setText(QString::number(largest));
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
