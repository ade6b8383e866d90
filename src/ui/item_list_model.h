#pragma once

#include <QAbstractListModel>

// What the eight item lists and their completers show, one model shared by all of them: the
// rows of one game's model of item names at a time (row c is item code c), every role as that
// model gives it. Switching to another game's names of the same length tells the lists once
// that every name changed. Giving each list the other game's model instead would cost each list
// and each completer a reset, and leave a selection model behind in each list every time.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Shows the rows of column 0 of the names, or nothing when null. The names must not change
    // while they are shown, and must outlive their showing.
    void show(const QAbstractItemModel* names);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const QAbstractItemModel* names_ = nullptr;
};
