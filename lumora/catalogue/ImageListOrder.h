// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ImageRow.h"

#include <QList>
#include <QString>
#include <optional>

// How a click on a column header orders the image list. "Datum" and "Aufnahmedatum" order by the date,
// then by the time of their time column; "Uhrzeit" and "Aufnahmezeit" by the time; "Auflösung" by the
// number of pixels. Every other column orders by its text, character by character with case. A row whose
// value cannot be read ("-", empty, "..", "00.00.0000", "x") comes after every row that has one, in either
// direction, so that reversing the order shows the newest photo first and not the photos without a date.
// Rows of equal value keep their order.

/// The day "dd.mm.yyyy" as the number yyyymmdd; nothing when it is no date of the calendar.
std::optional<int> ListDateKey(const QString& text);
/// The time "hh:mm:ss" (a leading blank allowed, as "Aufnahmezeit" has one) in seconds since midnight;
/// nothing when it is no time of the day.
std::optional<int> ListTimeKey(const QString& text);
/// Height "x" width as the number of pixels; nothing when either side is missing, not a number or 0.
std::optional<qint64> ListPixelCount(const QString& text);

/// The rows' positions in the order the list takes when sorted by list column `column` (0 the caption,
/// c + 1 cell c) in `order`.
QList<int> SortedRowOrder(const QList<TImageRow>& rows, int column, Qt::SortOrder order);
