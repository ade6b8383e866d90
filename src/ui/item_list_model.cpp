/*
 * Builds, once, the item names of both games, and serves the names of the game that is set as a
 * flat list whose row number is the item code.
 */
#include "item_list_model.h"

#include "catalogue.h"

namespace dunmarrow {

namespace {

QStringList namesOf(Game game) {
    QStringList names;
    names.reserve(kItemCodes);
    // Decoded as Latin-1, one entry per code, so entry c of each list is the name of item code c.
    for (int code = 0; code < kItemCodes; ++code) {
        const std::string_view name = itemName(code, game);
        names << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    return names;
}

}  // namespace

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractListModel(parent), names_{namesOf(Game::One), namesOf(Game::Two)} {}

const QStringList& ItemListModel::names(Game game) const {
    return names_[game == Game::One ? 0 : 1];
}

void ItemListModel::setGame(Game game) {
    // Once any game is set the row count stays kItemCodes, so switching games only reports every
    // row as changed; the first game turns an empty list into a full one and needs a reset.
    if (game_) {  // both games have the same number of items
        game_ = game;
        emit dataChanged(index(0), index(kItemCodes - 1));
        return;
    }
    beginResetModel();
    game_ = game;
    endResetModel();
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: valid parents have no children, and no rows exist before a game is set.
    return parent.isValid() || !game_ ? 0 : kItemCodes;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    // Lists ask for the text of no row (-1) whenever nothing is selected.
    if (!game_ || !index.isValid() || index.model() != this || index.row() >= kItemCodes) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return names(*game_)[index.row()];
        case Qt::UserRole:
            // The row is the item code itself.
            return index.row();
        default:
            return {};
    }
}

}  // namespace dunmarrow
