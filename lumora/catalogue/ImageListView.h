// SPDX-License-Identifier: MIT
#pragma once

#include <QList>

class QTreeView;
class TImageListModel;

/// Makes `view` the report-style image list over `model`: check boxes, several rows selectable as whole
/// rows, not editable, movable columns, and a click on a header sorts by that column (a second click on
/// the same header reverses the order; the model puts the sort mark before the caption).
void SetupImageListView(QTreeView* view, TImageListModel* model);

/// Navy background with aqua text, or white with shaded odd rows and black text.
void ApplyImageListColours(QTreeView* view, TImageListModel* model, bool nortonLook);

/// Sizes every column to its content.
void FitImageListColumns(QTreeView* view);

/// The column numbers (0 the caption, c + 1 cell c) in the order the view shows them.
QList<int> VisibleColumnOrder(const QTreeView* view);

/// The first selected row in list order, or -1 when no row is selected.
int FirstSelectedRow(const QTreeView* view);
