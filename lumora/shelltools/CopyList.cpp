// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyList.h"

#include "lumora/catalogue/MetadataText.h"

#include <QFile>

QString DisplayPath(const QByteArray& path) {
    return DecodeMetadataText(std::string_view(path.constData(), static_cast<std::size_t>(path.size())));
}

TCopyListModel::TCopyListModel(QObject* parent) : QAbstractListModel(parent) {}

int TCopyListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Count();
}

QVariant TCopyListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    return DisplayPath(mFiles.at(index.row()));
}

QVariant TCopyListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        return QStringLiteral("Datei");
    }
    return QAbstractListModel::headerData(section, orientation, role);
}

void TCopyListModel::Append(const QByteArray& path) {
    const int row = Count();
    beginInsertRows({}, row, row);
    mFiles.append(path);
    endInsertRows();
}

void TCopyListModel::Append(const QString& path) {
    Append(QFile::encodeName(path));
}

void TCopyListModel::RemoveRow(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    beginRemoveRows({}, row, row);
    mFiles.removeAt(row);
    endRemoveRows();
}

void TCopyListModel::Clear() {
    SetFiles({});
}

void TCopyListModel::SetFiles(const QByteArrayList& paths) {
    beginResetModel();
    mFiles = paths;
    endResetModel();
}

QStringList TCopyListModel::Paths() const {
    QStringList paths;
    paths.reserve(mFiles.size());
    for (const QByteArray& file : mFiles) {
        paths.append(DisplayPath(file));
    }
    return paths;
}
