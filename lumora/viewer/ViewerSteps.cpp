// SPDX-License-Identifier: MIT
#include "lumora/viewer/ViewerSteps.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"

#include <algorithm>

// The current row is clamped first, so a stale index such as -1 still steps from a real row. For
// example, with count 5 and current 3, PageDown gives min(13, 4) = 4. The final return is reached
// only for a step value outside the enumerators.
int SteppedRow(int current, int count, TViewerStep step) {
    if (count <= 0) {
        return -1;
    }
    const int from = std::clamp(current, 0, count - 1);
    switch (step) {
    case TViewerStep::Next:
        return std::min(from + 1, count - 1);
    case TViewerStep::Previous:
        return std::max(from - 1, 0);
    case TViewerStep::PageDown:
        return std::min(from + ViewerPageRows, count - 1);
    case TViewerStep::PageUp:
        return std::max(from - ViewerPageRows, 0);
    case TViewerStep::First:
        return 0;
    case TViewerStep::Last:
        return count - 1;
    }
    return from;
}

// The candidates are one row ahead and one row behind. For example, with current 0, count 3 and
// forward false, they are -1 and 1; -1 is dropped, leaving {1}. A list of one row yields none.
QList<int> PrefetchRows(int current, int count, bool forward) {
    QList<int> rows;
    const int ahead = forward ? 1 : -1;
    for (const int row : {current + ahead, current - ahead}) {
        if (row >= 0 && row < count) {
            rows << row;
        }
    }
    return rows;
}

QString ViewerPositionText(int row, int count) {
    // The row is 0-based, so row 11 of 82 reads "12 von 82".
    return QStringLiteral("%1 von %2").arg(row + 1).arg(count);
}

QString ViewerInfoLine(const TImageRow& row, int rowIndex, int count) {
    const auto& cells = row.Cells;
    // The caption always comes first, even when empty; only the EXIF cells pass through the filter
    // below.
    QStringList parts{PrintableText(row.Caption)};
    // A cell of a photo whose EXIF data lacks the value holds only its separators ("x", "..", "-").
    const auto add = [&parts](const QString& value) {
        const QString text = PrintableText(value).trimmed();
        // A value survives only if it has a letter or digit other than a lowercase 'x', so "x",
        // "..", "-" and an empty string are all dropped.
        if (std::any_of(text.begin(), text.end(),
                        [](QChar c) { return c.isLetterOrNumber() && c != u'x'; })) {
            parts << text;
        }
    };
    add(cells[CellResolution]);
    // Date and time are one value to the reader; the time cell starts with a blank.
    const QString date = cells[CellExifDate] == QLatin1String("-") ? QString() : cells[CellExifDate];
    const QString time = cells[CellExifTime] == QLatin1String("-") ? QString() : cells[CellExifTime];
    add(date + time);
    add(cells[CellModel]);
    add(cells[CellMaker]);
    parts << ViewerPositionText(rowIndex, count);
    parts << (row.Marked ? QStringLiteral("markiert") : QStringLiteral("nicht markiert"));
    return parts.join(QStringLiteral("   \u2013   "));
}
