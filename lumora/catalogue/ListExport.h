// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ExportFormats.h"
#include "lumora/catalogue/ImageRow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Saving the image list, or any other table of texts shown in a list (the EXIF viewer's), as a CSV, HTML
// or Excel file. The functions take the rows in the list's current order, so they neither know the list
// model nor open any window.

/// The separator the "Delimeter" setting selects: 0 a comma, 2 a tab, any other value a semicolon.
QChar CsvSeparator(int delimeter);

/// The columns in their fixed order 0 to 9 (0 the caption, c + 1 cell c).
QList<int> DefaultColumnOrder();

/// `text` with & < > " written as entities: file names and texts from images may hold markup characters,
/// and as text they must stay text.
QString HtmlEscaped(const QString& text);

/// One line per table row, its texts joined by the separator; lines end with CR LF. A field is quoted
/// (RFC 4180) only when it holds the separator, a quote or a line break.
QByteArray BuildTableCsv(const QList<QStringList>& table, QChar separator);
/// A bare table (no document head): a header row of bold `captions` (an empty one holds a line break, as
/// every empty cell), then one row per table row, texts escaped; lines end with CR LF.
QByteArray BuildTableHtml(const QStringList& captions, const QList<QStringList>& table);
/// A document Word and LibreOffice open (RTF, saved as .doc): one table row per row, the first column
/// 3100 twips wide and every further one 4300; the first text of the `headingRows` in bold.
QByteArray BuildTableRtf(const QList<QStringList>& table, const QList<int>& headingRows);
/// The texts of `rows` in `columnOrder` (0 the caption, c + 1 cell c).
QList<QStringList> ListTable(const QList<TImageRow>& rows, const QList<int>& columnOrder);

/// Ten fields per row (caption, cells 0 to 8) joined by the separator; lines end with CR LF. A field is
/// quoted (RFC 4180) only when it holds the separator, a quote or a line break.
QByteArray BuildListCsv(const QList<TImageRow>& rows, QChar separator);

/// A bare table (no document head): a header row of bold column captions, then one row per list row.
/// `columnOrder` lists the column numbers (0 the caption, c + 1 cell c) in the order the list shows them;
/// every row follows it, so headers and values stay in line after the user dragged columns about.
/// The characters & < > " of the texts are written as entities; lines end with CR LF.
QByteArray BuildListHtml(const QList<TImageRow>& rows, const QList<int>& columnOrder);

// The writers replace the file completely or not at all. An empty list writes no file and succeeds. On
// failure they return false with the text for the error box in `error`: "Cannot create file " and the name
// for CSV and HTML, the name and the system's reason for the workbook.

/// Writes any table as the CSV file `fileName` with the separator of the "Delimeter" setting.
bool WriteTableCsv(const QString& fileName, const QList<QStringList>& table, int delimeter, QString* error);
/// Writes any table as the HTML file `fileName` (with the byte-order mark where local text is UTF-8).
bool WriteTableHtml(const QString& fileName, const QStringList& captions, const QList<QStringList>& table,
                    QString* error);
/// Writes any table as the Excel 97-2003 workbook `fileName`, no header row, every value a text.
bool WriteTableXls(const QString& fileName, const QList<QStringList>& table, QString* error);

/// The list as the exports write it (ExportFormats.h): the caption and the nine cells of every row with
/// the column captions, and `shownOrder`, the columns as the list shows them.
TExportTable ListExportTable(const QList<TImageRow>& rows, const QList<int>& shownOrder);
