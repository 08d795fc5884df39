// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageListView.h"

#include "lumora/catalogue/ImageListModel.h"

#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

// Routes header clicks to the model's own sort, because the view's built-in sorting is turned off
// below.
void SetupImageListView(QTreeView* view, TImageListModel* model) {
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setUniformRowHeights(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setAllColumnsShowFocus(true);
    view->setSortingEnabled(false);
    view->setAlternatingRowColors(false); // the model shades the rows
    QHeaderView* header = view->header();
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The model is the connection's context object, so Qt drops this connection when the model is
    // destroyed.
    QObject::connect(header, &QHeaderView::sectionClicked, model, [model](int column) {
        // A click toggles the order only when the model is already sorted ascending by that
        // column. For example, clicking column 3 while the model is sorted by column 0 gives
        // ascending; clicking it again gives descending, and a third click gives ascending again.
        const Qt::SortOrder order = column == model->SortColumn() && model->SortOrder() == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        model->sort(column, order);
    });
}

void ApplyImageListColours(QTreeView* view, TImageListModel* model, bool nortonLook) {
    // The model is told first because it shades the rows itself; the palette only sets the
    // background and text colours.
    model->SetNortonLook(nortonLook);
    QPalette palette = view->palette();
    palette.setColor(QPalette::Base, nortonLook ? QColor(Qt::darkBlue) : QColor(Qt::white));
    palette.setColor(QPalette::Text, nortonLook ? QColor(Qt::cyan) : QColor(Qt::black));
    view->setPalette(palette);
}

void FitImageListColumns(QTreeView* view) {
    // Sizing looks at a sample of the rows (the header's precision), so it stays cheap for long lists.
    view->header()->resizeSections(QHeaderView::ResizeToContents);
}

QList<int> VisibleColumnOrder(const QTreeView* view) {
    QList<int> order;
    const QHeaderView* header = view->header();
    // Walks visual positions, so the order follows columns the user has dragged. For example, with
    // column 4 moved to the front and column 2 hidden, the result starts 4, 0, 1, 3.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical)) {
            order.append(logical);
        }
    }
    return order;
}

int FirstSelectedRow(const QTreeView* view) {
    // Without a selection model, for example before a model is set, no row counts as selected.
    if (view->selectionModel() == nullptr) {
        return -1;
    }
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        return -1;
    }
    // selectedRows() need not come in row order, so the lowest row number is searched for.
    return std::min_element(rows.cbegin(), rows.cend(),
                            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
        ->row();
}
