// The eight item slots of the window: their lists of item names and their uses counts.

#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <vector>

#include "catalogue.h"
#include "colours.h"
#include "item_list_model.h"
#include "main_window.h"
#include "ui_main_window.h"

void MainWindow::setUpItemSlots() {
    itemLists_ = {ui_->cboItem1, ui_->cboItem2, ui_->cboItem3, ui_->cboItem4,
                  ui_->cboItem5, ui_->cboItem6, ui_->cboItem7, ui_->cboItem8};
    usesFields_ = {ui_->txtItem1Extra, ui_->txtItem2Extra, ui_->txtItem3Extra, ui_->txtItem4Extra,
                   ui_->txtItem5Extra, ui_->txtItem6Extra, ui_->txtItem7Extra, ui_->txtItem8Extra};
    itemLabels_ = {ui_->Label6,  ui_->Label15, ui_->Label14, ui_->Label13,
                   ui_->Label12, ui_->Label11, ui_->Label10, ui_->Label9};

    // One model for all eight lists; loadItems() makes it show a game's names.
    auto* shown = new ItemListModel(this);
    for (int slot = 0; slot < dunmarrow::kItemSlots; ++slot) {
        QComboBox* list = itemLists_[slot];
        list->setModel(shown);
        // Typing helps to find one of the 128 items: any part of a name, in any case.
        auto* completer = new QCompleter(shown, list);
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        list->setCompleter(completer);

        // A screen reader names the list after its label also while the cursor is in the list's
        // text, and the uses count after the item it counts.
        const QString caption = itemLabels_[slot]->text();
        list->lineEdit()->setAccessibleName(caption);
        usesFields_[slot]->setAccessibleName(QStringLiteral("Uses of %1").arg(caption));

        connect(list, &QComboBox::currentIndexChanged, this,
                [this, slot] { onItemSelected(slot); });
        // Picking the entry that is already selected presets the uses count again.
        connect(list, &QComboBox::activated, this, [this, slot] { onItemSelected(slot); });
        connect(list->lineEdit(), &QLineEdit::textEdited, this,
                [this, slot](const QString& text) { onItemTextEdited(slot, text); });
    }
}

void MainWindow::loadItems(dunmarrow::Game game) {
    std::vector<QSignalBlocker> quiet;
    quiet.reserve(itemLists_.size());
    for (QComboBox* list : itemLists_) {
        quiet.emplace_back(list);
    }
    // The model that setUpItemSlots() gave every list.
    auto* shown = static_cast<ItemListModel*>(itemLists_.front()->model());
    shown->show(itemModels_[game == dunmarrow::Game::One ? 0 : 1]);
    for (QComboBox* list : itemLists_) {
        list->setCurrentIndex(-1);
    }
    if (game == dunmarrow::Game::One) {
        colours::setTextColour(ui_->lblItemExtra, colours::kInactiveColumn);
        for (QLineEdit* uses : usesFields_) {
            uses->setEnabled(false);
            uses->clear();
        }
    } else {
        colours::setTextColour(ui_->lblItemExtra, colours::kCaption);
        for (QLineEdit* uses : usesFields_) {
            uses->setEnabled(true);
        }
    }
}

void MainWindow::onItemSelected(int slot) {
    const int code = itemLists_[slot]->currentIndex();
    if (currentGame_ != static_cast<int>(dunmarrow::Game::Two) || code < 0) {
        return;
    }
    usesFields_[slot]->setText(QString::number(dunmarrow::presetUses(code)));
}

void MainWindow::onItemTextEdited(int slot, const QString& text) {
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
