// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageListModel.h"

#include "lumora/catalogue/ExifCells.h"
#include "lumora/catalogue/ImageListOrder.h"
#include "lumora/catalogue/MetadataText.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"

#include <QAbstractFileIconProvider>
#include <QColor>
#include <QFileInfo>
#include <algorithm>

TImageListModel::TImageListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TImageListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invisible root has rows, so a valid parent gets 0 and views never
    // nest rows under a row.
    return parent.isValid() ? 0 : static_cast<int>(mRows.size());
}

int TImageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ImageListColumnCount;
}

QVariant TImageListModel::data(const QModelIndex& index, int role) const {
    // checkIndex turns away rows outside the list and indexes with a parent, so mRows.at below is
    // only reached with a row that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TImageRow& row = mRows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        // A file name (or a Latin-1 camera text) may hold control characters; the row keeps them.
        return PrintableText(row.ColumnText(index.column()));
    case Qt::CheckStateRole:
        // Only column 0 carries the check box, matching flags(), which makes only column 0
        // user-checkable.
        if (index.column() == 0) {
            return row.Marked ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    case Qt::DecorationRole:
        // An icon is shown only while a provider is bound and the row's IconIndex points into
        // mIconKeys; a row with -1 shows none.
        if (index.column() == 0 && mIconProvider != nullptr && row.IconIndex >= 0 &&
            row.IconIndex < mIconKeys.size()) {
            return Icon(row.IconIndex);
        }
        return {};
    case Qt::BackgroundRole:
        // Shading is decided by the row's place when drawn; nothing of it is stored in the row.
        if (mNortonLook) {
            return QColor(Qt::darkBlue);
        }
        // Example: rows 0 and 2 get white, rows 1 and 3 get light grey.
        return index.row() % 2 == 1 ? QColor(242, 242, 242) : QColor(Qt::white);
    case Qt::ForegroundRole:
        return mNortonLook ? QColor(Qt::cyan) : QColor(Qt::black);
    default:
        return {};
    }
}

bool TImageListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the mark in column 0 can be changed; any other role or column returns false and leaves
    // the row as it was.
    if (role != Qt::CheckStateRole || index.column() != 0 ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return false;
    }
    // A partly checked state counts as unmarked; only Qt::Checked sets the mark.
    mRows[index.row()].Marked = value.value<Qt::CheckState>() == Qt::Checked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

QVariant TImageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ImageListColumnCount) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (role == Qt::DisplayRole) {
        const QString& caption = ImageListColumnCaptions()[static_cast<std::size_t>(section)];
        // The sort mark stands left of the caption.
        if (section == mSortColumn) {
            // Example: with column 2 sorted descending its header reads "▼ " followed by the
            // caption.
            return (mSortOrder == Qt::AscendingOrder ? QStringLiteral("▲ ") : QStringLiteral("▼ ")) + caption;
        }
        return caption;
    }
    if (role == Qt::InitialSortOrderRole) {
        // The first click on any header asks for ascending order.
        return Qt::AscendingOrder;
    }
    return {};
}

Qt::ItemFlags TImageListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0) {
        result |= Qt::ItemIsUserCheckable;
    }
    return result;
}

void TImageListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ImageListColumnCount) {
        return;
    }
    // The rows change places while the columns stay, so views are told to expect a vertical
    // reorder.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Remember each persistent index by its row's old position so selection and current row follow the rows.
    const QList<int> order0 = SortedRowOrder(mRows, column, order);
    QList<TImageRow> sorted;
    sorted.reserve(mRows.size());
    // newPlace maps an old row to its new row. Example: order0 = [2, 0, 1] gives newPlace[2] = 0,
    // newPlace[0] = 1, newPlace[1] = 2, so a persistent index on old row 0 moves to row 1.
    QList<int> newPlace(mRows.size());
    for (int i = 0; i < order0.size(); ++i) {
        sorted.append(std::move(mRows[order0[i]]));
        newPlace[order0[i]] = i;
    }
    mRows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        after.append(this->index(newPlace.at(index.row()), index.column()));
    }
    // This must fall between layoutAboutToBeChanged and layoutChanged, or selection and current
    // row would point at the wrong rows afterwards.
    changePersistentIndexList(before, after);
    mSortColumn = column;
    mSortOrder = order;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    // The header is repainted so that the sort mark moves to the newly sorted column.
    emit headerDataChanged(Qt::Horizontal, 0, ImageListColumnCount - 1);
}

void TImageListModel::AppendRows(QList<TImageRow> rows) {
    if (rows.isEmpty()) {
        return;
    }
    const int first = Count();
    // Example: with 5 rows and 3 appended, rows 5 to 7 are announced.
    beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
    mRows.append(std::move(rows));
    endInsertRows();
    // New rows stand below the sorted ones, out of that order.
    forgetSortOrder();
}

void TImageListModel::RemoveRow(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    beginRemoveRows({}, row, row);
    // The sort mark is kept: taking one row out leaves the others in their order.
    mRows.removeAt(row);
    endRemoveRows();
}

void TImageListModel::Clear() {
    // A reset instead of a removal, so views drop every persistent index at once.
    beginResetModel();
    mRows.clear();
    endResetModel();
    forgetSortOrder();
}

void TImageListModel::forgetSortOrder() {
    // Already unsorted: no header signal is sent.
    if (mSortColumn < 0) {
        return;
    }
    mSortColumn = -1;
    mSortOrder = Qt::AscendingOrder;
    emit headerDataChanged(Qt::Horizontal, 0, ImageListColumnCount - 1);
}

void TImageListModel::SetRowFile(int row, const std::filesystem::path& file) {
    if (row < 0 || row >= Count()) {
        return;
    }
    // Caption and folder cell are cut from the display text of the path, while the row keeps the
    // native path itself.
    const QString shown = PathDisplayText(file);
    mRows[row].File = TNativePath(file);
    mRows[row].Cells[CellFolder] = GetFolderPart(shown);
    mRows[row].Caption = GetFileNamePart(shown);
    emit dataChanged(index(row, 0), index(row, 1));
    // A new name or folder may stand out of the order the list was sorted in.
    if (mSortColumn == 0 || mSortColumn == 1 + CellFolder) {
        forgetSortOrder();
    }
}

int TImageListModel::MarkedCount() const {
    return static_cast<int>(
        std::count_if(mRows.cbegin(), mRows.cend(), [](const TImageRow& row) { return row.Marked; }));
}

void TImageListModel::RereadExifCells(int row) {
    if (row < 0 || row >= Count()) {
        return;
    }
    // The cells are read from the row's real file on disk, not from the text shown.
    const TExifCells cells = ReadExifCells(mRows[row].RealPath());
    auto& into = mRows[row].Cells;
    into[CellResolution] = cells.Resolution;
    into[CellExifDate] = cells.Date;
    into[CellExifTime] = cells.Time;
    into[CellModel] = cells.Model;
    into[CellMaker] = cells.Maker;
    // One signal covers the columns from resolution to maker instead of one per cell.
    emit dataChanged(index(row, 1 + CellResolution), index(row, 1 + CellMaker));
    if (mSortColumn >= 1 + CellResolution && mSortColumn <= 1 + CellMaker) {
        forgetSortOrder();
    }
    // Sent after the cells are updated, so a listener already sees the new values.
    emit PictureChanged(row);
}

void TImageListModel::MarkAll() {
    for (TImageRow& row : mRows) {
        row.Marked = true;
    }
    // An empty list has no valid index(0, 0), so no signal is sent then.
    if (!mRows.isEmpty()) {
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
    }
}

void TImageListModel::UnmarkAll() {
    for (TImageRow& row : mRows) {
        row.Marked = false;
    }
    if (!mRows.isEmpty()) {
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
    }
}

void TImageListModel::InvertMarks() {
    for (TImageRow& row : mRows) {
        row.Marked = !row.Marked;
    }
    if (!mRows.isEmpty()) {
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::CheckStateRole});
    }
}

int TImageListModel::IconIndexFor(const QString& path) {
    // Files of one type share the system's icon; asking the provider per file would cost a type lookup
    // per row.
    const QString name = GetFileNamePart(path);
    // The type key is the lower-cased text after the last dot. Example: "IMG.JPG" and "b.jpg" both
    // give "jpg" and share one index, "a.tar.gz" gives "gz", and every name without a dot shares
    // the empty key.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString type = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    const auto found = mIconByType.constFind(type);
    if (found != mIconByType.cend()) {
        return found.value();
    }
    const int index = static_cast<int>(mIconKeys.size());
    // The first path seen of a type stands for all files of that type when the provider is asked.
    mIconKeys.append(path);
    mIconByType.insert(type, index);
    return index;
}

QIcon TImageListModel::Icon(int iconIndex) const {
    auto found = mIconCache.constFind(iconIndex);
    if (found == mIconCache.cend()) {
        // The cache fills lazily while data() is drawing (hence mutable), so each icon index is
        // asked from the provider at most once per bound provider.
        found = mIconCache.insert(iconIndex, mIconProvider->icon(QFileInfo(mIconKeys.at(iconIndex))));
    }
    return found.value();
}

void TImageListModel::AttachIconProvider(const QAbstractFileIconProvider* provider) {
    if (mIconProvider == provider) {
        return;
    }
    mIconProvider = provider;
    // The cached icons came from the previous provider and would otherwise keep showing.
    mIconCache.clear();
    if (!mRows.isEmpty()) {
        // Icons only stand in column 0, so only that column is repainted.
        emit dataChanged(index(0, 0), index(Count() - 1, 0), {Qt::DecorationRole});
    }
}

void TImageListModel::SetNortonLook(bool on) {
    // An unchanged setting sends no signal and causes no repaint.
    if (mNortonLook == on) {
        return;
    }
    mNortonLook = on;
    if (!mRows.isEmpty()) {
        // The colours of every cell change, so the whole table is announced for both colour roles.
        emit dataChanged(index(0, 0), index(Count() - 1, ImageListColumnCount - 1),
                         {Qt::BackgroundRole, Qt::ForegroundRole});
    }
}
