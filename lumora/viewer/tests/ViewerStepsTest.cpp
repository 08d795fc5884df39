// SPDX-License-Identifier: MIT
#include "lumora/viewer/ViewerSteps.h"

#include "lumora/catalogue/ImageRow.h"

#include <gtest/gtest.h>

namespace {

// Each case gives a current row, a row count, a step and the row SteppedRow must return; the
// results stay inside 0 to count - 1. Next from 81 of 82 stays at 81, PageDown from 75 stops at 81
// rather than 85, and PageUp from 7 stops at 0 rather than -3.
TEST(ViewerStepsTest, StepsStopAtBothEndsOfTheList) {
    struct TCase {
        const char* name;
        int current;
        int count;
        TViewerStep step;
        int expected;
    };
    // The last two cases cover the edges outside that range. An empty list yields -1. A current
    // row past the end is first taken as the last row: 90 of 82 becomes 81, and Previous then
    // gives 80.
    const TCase cases[] = {
        {"NextInTheMiddle", 4, 82, TViewerStep::Next, 5},
        {"NextOnTheLastStays", 81, 82, TViewerStep::Next, 81},
        {"PreviousOnTheFirstStays", 0, 82, TViewerStep::Previous, 0},
        {"PreviousInTheMiddle", 4, 82, TViewerStep::Previous, 3},
        {"PageDownSkipsTen", 4, 82, TViewerStep::PageDown, 14},
        {"PageDownNearTheEndGoesToTheLast", 75, 82, TViewerStep::PageDown, 81},
        {"PageUpNearTheStartGoesToTheFirst", 7, 82, TViewerStep::PageUp, 0},
        {"PageUpSkipsTen", 30, 82, TViewerStep::PageUp, 20},
        {"Home", 30, 82, TViewerStep::First, 0},
        {"End", 30, 82, TViewerStep::Last, 81},
        {"OneRow", 0, 1, TViewerStep::Next, 0},
        {"EmptyList", 0, 0, TViewerStep::Next, -1},
        {"RowBeyondAShortenedList", 90, 82, TViewerStep::Previous, 80},
    };
    for (const TCase& c : cases) {
        // Streaming the case name into the expectation makes a failing row say which case it was.
        EXPECT_EQ(SteppedRow(c.current, c.count, c.step), c.expected) << c.name;
    }
}

// PrefetchRows lists the neighbours to decode next, with the one in the walking direction first.
// True leads with the following row, false with the preceding one. A neighbour outside the list is
// dropped, and a single row has none.
TEST(ViewerStepsTest, TheNextPhotoInTheWalkingDirectionIsDecodedFirst) {
    EXPECT_EQ(PrefetchRows(5, 10, true), (QList<int>{6, 4}));
    EXPECT_EQ(PrefetchRows(5, 10, false), (QList<int>{4, 6}));
    EXPECT_EQ(PrefetchRows(9, 10, true), (QList<int>{8})) << "nothing beyond the last row";
    EXPECT_EQ(PrefetchRows(0, 10, false), (QList<int>{1}));
    EXPECT_EQ(PrefetchRows(0, 1, true), (QList<int>{}));
}

// Fills the caption and five of the cells by their index constants. Marked keeps the TImageRow
// default, which the first expectation below shows as "markiert".
TImageRow rowWith(const QString& caption, const QString& resolution, const QString& date, const QString& time,
                  const QString& model, const QString& maker) {
    TImageRow row;
    row.Caption = caption;
    row.Cells[CellResolution] = resolution;
    row.Cells[CellExifDate] = date;
    row.Cells[CellExifTime] = time;
    row.Cells[CellModel] = model;
    row.Cells[CellMaker] = maker;
    return row;
}

// Parts are joined by three spaces, a dash and three spaces. The place is shown one-based: index
// 11 of 82 reads "12 von 82". Date and time join directly, so the time's leading space separates
// them.
TEST(ViewerStepsTest, TheInfoLineNamesThePhotoItsExifCellsItsPlaceAndItsMark) {
    TImageRow full =
        rowWith(QStringLiteral("IMG_0012.jpg"), QStringLiteral("4000x6000"), QStringLiteral("24.12.2025"),
                QStringLiteral(" 18:30:05"), QStringLiteral("EOS R6"), QStringLiteral("Canon"));
    EXPECT_EQ(ViewerInfoLine(full, 11, 82),
              QStringLiteral("IMG_0012.jpg   –   4000x6000   –   24.12.2025 18:30:05   –   EOS R6   –   Canon"
                             "   –   12 von 82   –   markiert"));
    // Cells holding only "-" count as empty, so the line keeps just the caption, the place and the
    // mark.
    TImageRow bare = rowWith(QStringLiteral("scan.jpg"), QStringLiteral("-"), QStringLiteral("-"),
                             QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"));
    // Clearing the mark turns the last part into "nicht markiert".
    bare.Marked = false;
    EXPECT_EQ(ViewerInfoLine(bare, 0, 1), QStringLiteral("scan.jpg   –   1 von 1   –   nicht markiert"))
        << "cells without a value are left out";
    // EXIF data without sizes and date leaves only the separators in the cells.
    const TImageRow empty = rowWith(QStringLiteral("ohne.jpg"), QStringLiteral("x"), QStringLiteral(".."),
                                    QStringLiteral(" "), QStringLiteral(""), QStringLiteral("Canon"));
    // Cells holding only separator characters ("x", "..", " ") or nothing are left out as well, so
    // Maker is the only cell that remains.
    EXPECT_EQ(ViewerInfoLine(empty, 4, 9),
              QStringLiteral("ohne.jpg   –   Canon   –   5 von 9   –   markiert"));
    // A control character in a name (file names may hold them) is not written into the line as it is.
    TImageRow odd = rowWith(QStringLiteral("a\nb.jpg"), QStringLiteral("-"), QStringLiteral("-"),
                            QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-"));
    // Only the absence of the raw line feed is checked, not what it is replaced with.
    EXPECT_FALSE(ViewerInfoLine(odd, 0, 1).contains(QLatin1Char('\n')));
}

} // namespace
