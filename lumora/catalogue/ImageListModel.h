// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ImageRow.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <filesystem>

class QAbstractFileIconProvider;

/// The image list as a table model: column 0 the caption with the mark as check box, columns 1 to 9 the
/// cells 0 to 8. The row order is the list's order for every command and job (sorting reorders rows).
class TImageListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TImageListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    /// Sorts the rows by the column (dates as dates, times as times, "Auflösung" by pixels, the rest by
    /// text; see ImageListOrder.h) and marks the column as sorted.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    /// All rows in list order.
    const QList<TImageRow>& Rows() const { return mRows; }
    const TImageRow& Row(int row) const { return mRows.at(row); }
    int Count() const { return static_cast<int>(mRows.size()); }
    /// Number of rows whose mark (check box) is set.
    int MarkedCount() const;

    /// Appends rows at the end in one insertion (one repaint for the batch).
    void AppendRows(QList<TImageRow> rows);
    /// Removes one row.
    void RemoveRow(int row);
    /// Empties the list.
    void Clear();
    /// Points a row at its file's new place (the jobs' write-back): real path, caption and folder cell.
    void SetRowFile(int row, const std::filesystem::path& file);

    /// Reads the EXIF cells (resolution to maker) of a row again from its file, after a job changed its
    /// photo (a turn swaps the resolution), and tells so (PictureChanged).
    void RereadExifCells(int row);

    void MarkAll();
    void UnmarkAll();
    void InvertMarks();

    /// Index into the icon table for the file's type; the same type shares one entry.
    int IconIndexFor(const QString& path);
    /// Binds the icon provider (not owned) so that rows show their icons; nullptr hides them.
    void AttachIconProvider(const QAbstractFileIconProvider* provider);

    /// Navy background with aqua text instead of the shaded white rows.
    void SetNortonLook(bool on);
    bool NortonLook() const { return mNortonLook; }

    /// Column the rows stand sorted by and its order; -1 before any sort and once rows were added or the
    /// list emptied, or a renamed or moved row may have left the order of its column.
    int SortColumn() const { return mSortColumn; }
    Qt::SortOrder SortOrder() const { return mSortOrder; }

signals:
    /// The photo of `row` changed in place while its file stayed (a turn, or its undo): pictures made of it
    /// are out of date, though the modification time may say otherwise.
    void PictureChanged(int row);

private:
    QIcon Icon(int iconIndex) const;
    /// The rows no longer stand in a sorted order: no sort mark, and the next click sorts ascending.
    void forgetSortOrder();

    QList<TImageRow> mRows;
    QStringList mIconKeys;           // one representative path per file type, index = icon index
    QHash<QString, int> mIconByType; // lower-case extension -> icon index
    const QAbstractFileIconProvider* mIconProvider = nullptr;
    mutable QHash<int, QIcon> mIconCache; // icons asked from the provider, by icon index
    bool mNortonLook = false;
    int mSortColumn = -1;
    Qt::SortOrder mSortOrder = Qt::AscendingOrder;
};
