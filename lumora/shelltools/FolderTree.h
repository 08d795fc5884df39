// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QEvent;
class QFileSystemModel;
class QObject;
class QTreeView;
class QWidget;

// The folder trees of "Ordner anlegen" and "Explorer": folders only, from the file system's root (the
// desktop's place on this system), with the system's icons, a right click selects.

/// Whether the tree follows changes on disk while it is shown.
enum class TFolderTreeRefresh { Never, Automatic };

/// A model of all folders below the root.
QFileSystemModel* NewFolderTreeModel(QObject* parent, TFolderTreeRefresh refresh);
/// A tree view showing only the folder names of `model`.
QTreeView* NewFolderTreeView(QWidget* parent, QFileSystemModel* model);

/// Selects `folder` in the tree and opens the branches above it.
void SelectTreeFolder(QTreeView* view, QFileSystemModel* model, const QString& folder);
/// The path of the selected folder in native form; empty with nothing selected.
QString SelectedTreeFolder(const QTreeView* view, const QFileSystemModel* model);

/// Call from an event filter on the view's viewport: a right mouse press selects the folder under it.
void SelectOnRightClick(QTreeView* view, QObject* watched, QEvent* event);
