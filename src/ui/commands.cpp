// The commands of the menu, and the way between the fields and a character.

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include "busy_cursor.h"
#include "charset.h"
#include "codec.h"
#include "field_repair.h"
#include "main_window.h"
#include "number.h"
#include "ui_main_window.h"
#include "window_texts.h"

using dunmarrow::Character;
using dunmarrow::Game;

namespace {

// Converts the path to the system's encoding for file names before it is handed on as bytes.
std::string filePath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// Why a number text cannot be stored in a field of the given width, or nothing when it can.
std::optional<QString> numberProblem(const dunmarrow::WholeNumber& number,
                                     dunmarrow::NumberWidth width) {
    // Each status maps to its own reason; the limit named is the one of the field's width.
    switch (number.status) {
        case dunmarrow::NumberStatus::Ok:
            return std::nullopt;
        case dunmarrow::NumberStatus::NotANumber:
            return QStringLiteral("is not a number");
        case dunmarrow::NumberStatus::BelowSmallest:
            return QStringLiteral("is below the smallest value it can hold (%1)")
                .arg(dunmarrow::smallestValue(width));
        case dunmarrow::NumberStatus::AboveLargest:
            return QStringLiteral("is above the largest value it can hold (%1)")
                .arg(dunmarrow::largestValue(width));
    }
    // Reached only by a status outside the listed values.
    return QStringLiteral("cannot be read");
}

// Converts a field's text by the number rule, or records why it cannot be saved.
template <typename Value>
bool readNumber(const QLineEdit* field, const QString& caption, dunmarrow::NumberWidth width,
                Value& value, std::optional<FieldProblem>& problem) {
    // On failure the value is left untouched and the caption and reason are recorded; the cast
    // comes after the range check, so the value always fits the width it was read for.
    const dunmarrow::WholeNumber number =
        dunmarrow::toWholeNumber(field->text().toStdString(), width);
    if (const auto reason = numberProblem(number, width)) {
        problem = FieldProblem{caption, *reason};
        return false;
    }
    value = static_cast<Value>(number.value);
    return true;
}

}  // namespace

void MainWindow::showCharacter(const Character& character, Game game) {
    // The stored name bytes are decoded into text for the name field.
    ui_->txtName->setText(QString::fromStdU32String(dunmarrow::decodeName(character.name)));
    ui_->txtHitPointsMax->setText(QString::number(character.hitPointsMax));
    ui_->txtHitPointsCurrent->setText(QString::number(character.hitPointsCurrent));
    ui_->txtSpellPointsCurrent->setText(QString::number(character.spellPointsCurrent));
    ui_->txtSpellPointsMax->setText(QString::number(character.spellPointsMax));
    for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
        // The items are set before the uses counts: for game 2 each selection presets its slot's
        // count, which the stored count then replaces.
        itemLists_[slot]->setCurrentIndex(character.items[slot]);
    }
    if (game == Game::Two) {
        for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
            usesFields_[slot]->setText(QString::number(character.uses[slot]));
        }
    }
    ui_->txtExperience->setText(QString::number(character.experience));
    ui_->txtGold->setText(QString::number(character.gold));
}

// Checks run in a fixed order, the name first, then the six numbers, then each slot's item and its
// uses count, and the first failure is returned at once.
std::variant<Character, FieldProblem> MainWindow::characterFromFields(Game game) const {
    using dunmarrow::NumberWidth;
    Character character;
    std::optional<FieldProblem> problem;

    const std::u32string name = ui_->txtName->text().toStdU32String();
    for (const char32_t letter : name) {
        // Every letter must map to a byte, so the length check below measures the encoded bytes,
        // not the typed letters.
        if (!dunmarrow::byteFromCharacter(letter)) {
            return FieldProblem{
                ui_->Label1->text(),
                QStringLiteral("holds the character \"%1\", which a character file cannot store")
                    .arg(QString::fromUcs4(&letter, 1))};
        }
    }
    character.name = dunmarrow::encodeName(name).value_or(std::string());
    if (character.name.size() > dunmarrow::kMaxNameBytes) {
        return FieldProblem{
            ui_->Label1->text(),
            QStringLiteral("is longer than %1 characters").arg(dunmarrow::kMaxNameBytes)};
    }

    // The && chain stops at the first number that fails, so the problem reported is that of the
    // earliest field in this order and the later fields are not read.
    const bool numbersRead = readNumber(ui_->txtExperience, ui_->Label2->text(), NumberWidth::Int32,
                                        character.experience, problem) &&
                             readNumber(ui_->txtGold, ui_->Label3->text(), NumberWidth::Int32,
                                        character.gold, problem) &&
                             readNumber(ui_->txtHitPointsMax, ui_->Label4->text(),
                                        NumberWidth::Int16, character.hitPointsMax, problem) &&
                             readNumber(ui_->txtHitPointsCurrent, ui_->Label5->text(),
                                        NumberWidth::Int16, character.hitPointsCurrent, problem) &&
                             readNumber(ui_->txtSpellPointsMax, ui_->Label7->text(),
                                        NumberWidth::Int16, character.spellPointsMax, problem) &&
                             readNumber(ui_->txtSpellPointsCurrent, ui_->Label8->text(),
                                        NumberWidth::Int16, character.spellPointsCurrent, problem);
    if (!numbersRead) {
        return *problem;
    }

    for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
        const QComboBox* list = itemLists_[slot];
        // An index of -1 means the typed text names no item; that text is quoted back in the
        // problem.
        if (list->currentIndex() < 0) {
            return FieldProblem{itemLabels_[slot]->text(),
                                QStringLiteral("names no item (\"%1\")").arg(list->currentText())};
        }
        character.items[slot] = static_cast<std::uint8_t>(list->currentIndex());
        // Uses counts are read for game 2 only, each as a byte.
        if (game == Game::Two &&
            !readNumber(usesFields_[slot],
                        QStringLiteral("Uses of %1").arg(itemLabels_[slot]->text()),
                        NumberWidth::Byte, character.uses[slot], problem)) {
            return *problem;
        }
    }
    return character;
}

void MainWindow::openCharacter() {
    const QString path = interaction_->chooseCharacterFile();
    if (path.isEmpty()) {
        return;  // cancelled: the character and the file it came from stay as they were
    }
    // Recorded before the ending is checked, so it is set also when no game matches and nothing
    // loads.
    characterFileName_ = path;
    std::optional<dunmarrow::FileError> failure;
    {
        const BusyCursor busy;
        // Decided by the end of the whole path, case and all; any other path loads nothing.
        std::optional<Game> game;
        // "tpw" does not end in "tw", so the two tests never both match.
        if (path.endsWith(QStringLiteral("tpw"))) {
            game = Game::One;
        } else if (path.endsWith(QStringLiteral("tw"))) {
            game = Game::Two;
        }
        // A path with neither ending leaves failure empty, so no message is shown.
        if (game) {
            failure = loadCharacter(path, *game);
        }
    }
    if (failure) {
        interaction_->showMessage(
            QMessageBox::Warning, texts::loadFailure(),
            texts::loadFailureDetails(path, QString::fromStdString(failure->describe())));
    }
}

std::optional<dunmarrow::FileError> MainWindow::loadCharacter(const QString& path, Game game) {
    // The whole record is read and checked before anything in the window changes, so that a
    // file that fails leaves the shown character, and the file Save writes it to, as they were.
    const dunmarrow::LoadResult loaded = dunmarrow::loadCharacter(filePath(path), game, *files_);
    if (!loaded.ok()) {
        return loaded.error();
    }
    // The lists are refilled, and their selections and uses counts cleared, only when the game
    // changes.
    if (currentGame_ != static_cast<int>(game)) {
        loadItems(game);
    }
    // Set before showCharacter so that the item selections it makes preset the uses counts for the
    // new game.
    currentGame_ = static_cast<int>(game);
    showCharacter(loaded.character(), game);
    // Only a successful load changes the file that Save writes to.
    loadedFileName_ = path;
    return std::nullopt;
}

void MainWindow::saveCharacter() {
    // The repair runs even when nothing has been loaded, so the fields can change although nothing
    // is saved.
    repairNumericFields(numericFields());
    if (loadedFileName_.isEmpty()) {
        return;  // nothing has been loaded, so there is nowhere to save to
    }
    // The game of the last successful load; loadedFileName_ being non-empty means one has
    // happened.
    const Game game = static_cast<Game>(currentGame_);
    const auto fields = characterFromFields(game);
    if (const auto* problem = std::get_if<FieldProblem>(&fields)) {
        interaction_->showMessage(QMessageBox::Warning,
                                  texts::fieldNotSaved(problem->field, problem->reason));
        return;
    }
    const auto failure = dunmarrow::saveCharacter(filePath(loadedFileName_), game,
                                                  std::get<Character>(fields), *files_);
    // The message includes whether the file may already have been changed by the failed write.
    if (failure) {
        interaction_->showMessage(
            QMessageBox::Warning,
            texts::saveFailed(loadedFileName_, QString::fromStdString(failure->describe()),
                              failure->fileMayBeChanged));
    }
}

void MainWindow::showAbout() {
    // The date comes from the interaction object rather than the clock, so the about text follows
    // whatever date it reports.
    interaction_->showMessage(QMessageBox::Information, texts::about(interaction_->today()));
}
