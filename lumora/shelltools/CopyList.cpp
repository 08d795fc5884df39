// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyList.h"

TCopyListModel::TCopyListModel(QObject* parent) : QAbstractListModel(parent) {}

int TCopyListModel::rowCount(const QModelIndex& parent) const {
    // It is a flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(mPaths.size());
}

QVariant TCopyListModel::data(const QModelIndex& index, int role) const {
    // Other roles and invalid indexes yield an empty QVariant.
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    // The view shows the display text, not the real path kept in mRealPaths.
    return mPaths.at(index.row());
}

QVariant TCopyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the first horizontal section has a caption. Everything else falls back to the base
    // class.
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("Datei");
    }
    return QAbstractListModel::headerData(section, orientation, role);
}

void TCopyListModel::Append(const std::filesystem::path& realPath) {
    // The display text is derived from the path, and the exact path is kept for copying.
    append(PathDisplayText(realPath), TNativePath(realPath));
}

void TCopyListModel::Append(const QString& path) {
    append(path, TNativePath(NativePath(path)));
}

void TCopyListModel::append(const QString& shown, const TNativePath& real) {
    // mPaths and mRealPaths must stay the same length and index-aligned, so every change touches
    // both inside one begin/end pair.
    const int row = static_cast<int>(mPaths.size());
    beginInsertRows({}, row, row);
    mPaths.append(shown);
    mRealPaths.append(real);
    endInsertRows();
}

void TCopyListModel::RemoveRow(int row) {
    // A row outside the list is ignored without any signal.
    if (row < 0 || row >= mPaths.size()) {
        return;
    }
    beginRemoveRows({}, row, row);
    mPaths.removeAt(row);
    mRealPaths.removeAt(row);
    endRemoveRows();
}

void TCopyListModel::Clear() {
    // A model reset rather than a row removal, since every row goes.
    beginResetModel();
    mPaths.clear();
    mRealPaths.clear();
    endResetModel();
}

void TCopyListModel::SetRealPaths(const QList<TNativePath>& realPaths) {
    beginResetModel();
    mRealPaths = realPaths;
    mPaths.clear();
    mPaths.reserve(realPaths.size());
    for (const TNativePath& path : realPaths) {
        // An empty path shows as empty text, so the row keeps its place without any text.
        mPaths.append(path.IsEmpty() ? QString() : PathDisplayText(path.Path()));
    }
    endResetModel();
}
