// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractListModel>
#include <QStringList>

/// The copy compilation: the images gathered one by one from the main list, one full path per row, column
/// "Datei". Duplicates are kept; the list lives as long as the program.
class TCopyListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TCopyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Appends one row whose text is `path`.
    void Append(const QString& path);
    void RemoveRow(int row);
    void Clear();
    const QStringList& Paths() const { return mPaths; }

private:
    QStringList mPaths;
};
