#include "item_list_model.h"

void ItemListModel::show(const QAbstractItemModel* names) {
    if (names == names_) {
        return;
    }
    const int rows = names != nullptr ? names->rowCount() : 0;
    if (rows > 0 && rows == rowCount()) {
        names_ = names;
        emit dataChanged(index(0), index(rows - 1));
        return;
    }
    beginResetModel();
    names_ = names;
    endResetModel();
}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || names_ == nullptr ? 0 : names_->rowCount();
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    // Lists ask for the text of no row (-1) whenever nothing is selected.
    if (names_ == nullptr || !index.isValid() || index.model() != this ||
        index.row() >= names_->rowCount()) {
        return {};
    }
    return names_->data(names_->index(index.row(), 0), role);
}
