// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <span>

// The file formats the image list and the EXIF viewer save their tables in, one row each: the windows
// build their export menus and save dialogs from this table, and write through its writers. Adding a
// format means adding a row (and its writer).

/// A table as the exports write it.
struct TExportTable {
    QStringList Captions;    ///< one per column, in the columns' fixed order; empty where a column has none
    QList<QStringList> Rows; ///< the texts of each row, in the columns' fixed order
    QList<int>
        ShownOrder; ///< the columns in the order the window shows them; formats with a header follow it
    QList<int> HeadingRows; ///< rows that head a section (bold where the format can show it)
};

/// Which windows offer a format; combined with |.
enum TExportUse : unsigned {
    kListExport = 1u << 0,   ///< the main window's "Liste speichern" menu: "als " + Caption
    kViewerExport = 1u << 1, ///< the EXIF viewer's context menu: "Als " + Caption + " exportieren"
};

/// One export format.
struct TExportFormat {
    const char* Caption;   ///< as the menus name it: "CSV"
    const char* Filter;    ///< the save dialog's filter: "CSV (*.csv)"
    const char* Extension; ///< given to a chosen name without a dot: "csv"
    unsigned Uses;         ///< TExportUse
    /// Writes `table` to `fileName` completely or not at all; a table without rows writes no file and
    /// succeeds. `delimeter` is the CSV separator setting. False with the German error text.
    bool (*Write)(const QString& fileName, const TExportTable& table, int delimeter, QString* error);
};

/// Every export format, in the order of the EXIF viewer's menu.
std::span<const TExportFormat> ExportFormats();
