// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageRow.h"

// Column 0 is the caption and columns 1 to 9 are cells 0 to 8. Any other column gets a static
// empty string, so the returned reference stays valid.
const QString& TImageRow::ColumnText(int column) const {
    static const QString empty;
    if (column == 0) {
        return Caption;
    }
    if (column > 0 && column <= ImageRowCellCount) {
        return Cells[static_cast<std::size_t>(column - 1)];
    }
    return empty;
}
