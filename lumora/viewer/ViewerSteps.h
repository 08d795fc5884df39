// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

struct TImageRow;

// How the photo viewer walks the image list: the row a key leads to, the rows decoded ahead, and the
// line under the picture. The list's row order is the one the user sees (the model sorts its rows), so
// the viewer follows a sort without knowing of it.

/// A step through the list.
enum class TViewerStep {
    Next,     ///< Right
    Previous, ///< Left
    PageDown, ///< Page Down: ViewerPageRows photos on
    PageUp,   ///< Page Up: ViewerPageRows photos back
    First,    ///< Home
    Last,     ///< End
};

/// How many photos Page Up and Page Down skip.
inline constexpr int ViewerPageRows = 10;

/// The row `step` leads to from `current` in a list of `count` rows. The walk stops at both ends (Right on
/// the last photo stays there, Page Down goes at most to the last); -1 for an empty list.
int SteppedRow(int current, int count, TViewerStep step);

/// The rows to decode ahead once `current` is shown, most wanted first: the next one in the direction of
/// the last step (`forward`), then the one behind. Rows outside the list are left out.
QList<int> PrefetchRows(int current, int count, bool forward);

/// "12 von 82": the place of row `row` (0-based) in a list of `count` rows.
QString ViewerPositionText(int row, int count);

/// The info line under the picture: file name, the row's EXIF cells (resolution, recording date and time,
/// model, maker), its place in the list and whether it is checked, separated by dashes. Cells without a
/// value ("-", or only the separators: "x", "..") are left out.
QString ViewerInfoLine(const TImageRow& row, int rowIndex, int count);
