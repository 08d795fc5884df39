// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ExportFormats.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TImageRow;

// What the EXIF viewer shows of one image: a two-column list of sections and a summary, and the list's
// exports. Headless, so the window (TForm7) only shows it.

/// One row of the viewer's list: caption (first column) and value (second column).
struct TViewerRow {
    QString Caption;
    QString Value;
    bool IsHeading = false; ///< a section heading: caption only
};

struct TViewerContent {
    QList<TViewerRow> Rows;
    QStringList Summary; ///< the memo's lines
};

/// The rows and summary for an image list row; nothing when the row has no EXIF data to show (its
/// resolution cell is "-" or missing).
std::optional<TViewerContent> BuildViewerContent(const TImageRow& row);

/// A section line "Caption = Value" split at its first "=": the caption is the text before the blank in
/// front of it, trimmed (an "=" at the very start gives an empty caption), the value the rest, trimmed, with
/// any further "=" in it. A line without "=" is all value.
TViewerRow SplitViewerLine(const QString& line);

/// The list as a table of two texts per row (a heading has an empty second text), for the exports.
QList<QStringList> ViewerTable(const QList<TViewerRow>& rows);

/// The list as the exports write it: two columns without captions, the headings as heading rows.
TExportTable ViewerExportTable(const QList<TViewerRow>& rows);
