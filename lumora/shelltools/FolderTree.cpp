// SPDX-License-Identifier: MIT
#include "lumora/shelltools/FolderTree.h"

#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

// Because of the AllDirs, Drives and NoDotAndDotDot filter, files never appear and the "." and
// ".." entries are left out. With refresh Never, the model's watching is switched off, so folders
// created or removed while the tree is open stay unseen. setRootPath starts filling the model from
// the file system's root.
QFileSystemModel* NewFolderTreeModel(QObject* parent, TFolderTreeRefresh refresh) {
    auto* model = new QFileSystemModel(parent);
    model->setOption(QFileSystemModel::DontWatchForChanges, refresh == TFolderTreeRefresh::Never);
    model->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot);
    model->setRootPath(QDir::rootPath());
    return model;
}

QTreeView* NewFolderTreeView(QWidget* parent, QFileSystemModel* model) {
    auto* view = new QTreeView(parent);
    view->setObjectName(QStringLiteral("ShellTreeView1"));
    view->setModel(model);
    // The root is set to the parent of the root path's index, so the root folder itself is shown
    // as the top item instead of only its children.
    view->setRootIndex(model->index(QDir::rootPath()).parent());
    view->setHeaderHidden(true);
    // Column 0 is the name; hiding the rest (size, type, date) leaves a plain folder list.
    for (int column = 1; column < model->columnCount(); ++column) {
        view->hideColumn(column);
    }
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return view;
}

void SelectTreeFolder(QTreeView* view, QFileSystemModel* model, const QString& folder) {
    // The model works with '/' separators, so a native path is converted first. An unknown folder
    // gives an invalid index and leaves the tree unchanged.
    const QModelIndex index = model->index(QDir::fromNativeSeparators(folder));
    if (!index.isValid()) {
        return;
    }
    // Every ancestor, from the nearest one up, is expanded so the folder is visible before it
    // becomes current and is scrolled into view.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
        view->expand(above);
    }
    view->setCurrentIndex(index);
    view->scrollTo(index);
}

QString SelectedTreeFolder(const QTreeView* view, const QFileSystemModel* model) {
    const QModelIndex index = view->currentIndex();
    // A current index can exist without being selected, so both are checked; in either case the
    // result is an empty string.
    if (!index.isValid() || !view->selectionModel()->isSelected(index)) {
        return {};
    }
    return QDir::toNativeSeparators(model->filePath(index));
}

void SelectOnRightClick(QTreeView* view, QObject* watched, QEvent* event) {
    // Mouse presses on a tree view arrive at its viewport, so other objects and event types return
    // at once; the caller's filter still decides whether the event goes on.
    if (watched != view->viewport() || event->type() != QEvent::MouseButtonPress) {
        return;
    }
    const auto* press = static_cast<const QMouseEvent*>(event);
    if (press->button() != Qt::RightButton) {
        return;
    }
    // A press outside any item leaves the current folder as it was.
    const QModelIndex index = view->indexAt(press->position().toPoint());
    if (index.isValid()) {
        view->setCurrentIndex(index);
    }
}
