// SPDX-License-Identifier: MIT
#pragma once

#include "support/NativePath.h"

#include <QAbstractListModel>
#include <QList>
#include <QStringList>
#include <filesystem>

/// The copy compilation: the images gathered one by one from the main list, one full path per row, column
/// "Datei". Duplicates are kept; the list lives as long as the program. Each row shows its path as text and
/// keeps the real path for the copy run (a name need not be valid UTF-8).
class TCopyListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    explicit TCopyListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Appends one row for the file at `realPath`.
    void Append(const std::filesystem::path& realPath);
    /// Appends one row for a path given as text (typed, or read from a saved list).
    void Append(const QString& path);
    void RemoveRow(int row);
    void Clear();
    /// Replaces all rows at once (a loaded list file); an empty path is a row without text.
    void SetRealPaths(const QList<TNativePath>& realPaths);

    int Count() const { return static_cast<int>(mPaths.size()); }
    /// The paths as shown, one per row.
    const QStringList& Paths() const { return mPaths; }
    /// The path that reaches the file of `row`.
    std::filesystem::path RealPath(int row) const { return mRealPaths.at(row).Path(); }
    /// The paths that reach the files, one per row.
    const QList<TNativePath>& RealPaths() const { return mRealPaths; }

private:
    void append(const QString& shown, const TNativePath& real);

    QStringList mPaths;
    QList<TNativePath> mRealPaths;
};
