// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ExportFormats.h"

#include "lumora/catalogue/ListExport.h"
#include "support/FileWriter.h"

namespace {

/// The captions and rows with their columns in the order shown.
QStringList shown(const QStringList& texts, const QList<int>& order) {
    // Builds a new list with one text per entry of `order`; a column past the end of `texts` gives
    // an empty text. Example: texts {"a","b","c"} with order {2,0} give {"c","a"}.
    QStringList result;
    result.reserve(order.size());
    for (const int column : order) {
        result.append(texts.value(column));
    }
    return result;
}

// CSV keeps the columns' fixed order and writes no captions; a table without rows succeeds without
// touching the file.
bool writeCsv(const QString& fileName, const TExportTable& table, int delimeter, QString* error) {
    return table.Rows.isEmpty() || WriteTableCsv(fileName, table.Rows, delimeter, error);
}

// The RTF document takes the rows in fixed order and gets HeadingRows so section heads can be set
// bold.
bool writeDoc(const QString& fileName, const TExportTable& table, int /*delimeter*/, QString* error) {
    return table.Rows.isEmpty() ||
           WriteWholeFile(fileName, BuildTableRtf(table.Rows, table.HeadingRows), error);
}

// HTML is the only format here that follows the window's column order, for the captions and for
// every row alike.
bool writeHtml(const QString& fileName, const TExportTable& table, int /*delimeter*/, QString* error) {
    if (table.Rows.isEmpty()) {
        return true;
    }
    QList<QStringList> rows;
    rows.reserve(table.Rows.size());
    for (const QStringList& row : table.Rows) {
        rows.append(shown(row, table.ShownOrder));
    }
    return WriteTableHtml(fileName, shown(table.Captions, table.ShownOrder), rows, error);
}

bool writeXls(const QString& fileName, const TExportTable& table, int /*delimeter*/, QString* error) {
    return table.Rows.isEmpty() || WriteTableXls(fileName, table.Rows, error);
}

// The order of the rows is the order of the EXIF viewer's menu; DOC is offered only there.
const TExportFormat kFormats[] = {
    {"CSV", "CSV (*.csv)", "csv", kListExport | kViewerExport, &writeCsv},
    {"DOC", "Word (*.doc)", "doc", kViewerExport, &writeDoc},
    {"HTML", "HTML (*.html)", "html", kListExport | kViewerExport, &writeHtml},
    {"XLS", "Excel (*.xls)", "xls", kListExport | kViewerExport, &writeXls},
};

} // namespace

std::span<const TExportFormat> ExportFormats() {
    return kFormats;
}
