#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <array>
#include <optional>

#include "game.h"

namespace dunmarrow {

// The item names that the eight item lists and their completers show, one model shared by all
// of them: the names of one game at a time, row c being item code c (also given as Qt::UserRole,
// each entry's data). Nothing is shown until a game is set. Setting the game tells the lists once
// that every name changed, rather than resetting each list and each completer.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit ItemListModel(QObject* parent = nullptr);

    // The game whose names are shown, which is also the game of the character the form holds.
    std::optional<Game> game() const { return game_; }
    void setGame(Game game);

    // Every name of a game, in code order, whether or not it is shown.
    const QStringList& names(Game game) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::array<QStringList, 2> names_;  // game 1, game 2
    std::optional<Game> game_;
};

}  // namespace dunmarrow
