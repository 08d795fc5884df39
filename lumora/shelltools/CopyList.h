// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QByteArrayList>
#include <QStringList>

/// The copy compilation: the images gathered one by one from the main list, one full path per row, column
/// "Datei". Duplicates are kept; the list lives as long as the program. Each path is kept in the bytes the
/// file system knows it by, so a name that is not valid UTF-8 still reaches its file; only the shown text
/// is decoded.
class TCopyListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TCopyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Appends one row for the file at `path` (native bytes).
    void Append(const QByteArray& path);
    /// Appends one row for the file at `path`.
    void Append(const QString& path);
    void RemoveRow(int row);
    void Clear();
    /// Replaces all rows at once (a loaded list file); empty entries are rows without text.
    void SetFiles(const QByteArrayList& paths);

    /// The rows' paths as the file system knows them.
    const QByteArrayList& Files() const { return mFiles; }
    /// The rows' paths as shown.
    QStringList Paths() const;
    int Count() const { return static_cast<int>(mFiles.size()); }

private:
    QByteArrayList mFiles;
};

/// A path as shown: UTF-8 when valid, otherwise Windows-1252.
QString DisplayPath(const QByteArray& path);
