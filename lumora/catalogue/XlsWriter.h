// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// Limits of the Excel 97-2003 format that the writer enforces instead of cutting data off.
inline constexpr qsizetype XlsMaxRows = 65536;
inline constexpr qsizetype XlsMaxColumns = 256;
inline constexpr qsizetype XlsMaxCellText = 32767;

/// The bytes of an Excel 97-2003 workbook (BIFF8 in a compound document) with one worksheet "Tabelle1":
/// rows[r][c] becomes the text cell in row r, column c. Empty texts leave their cell blank, as setting a
/// cell to an empty string does in a spreadsheet program.
/// False (too many rows or columns, a text too long for a cell) with the reason in `error`; `workbook`
/// is then left as it was.
bool BuildXlsWorkbook(const QList<QStringList>& rows, QByteArray* workbook, QString* error);
