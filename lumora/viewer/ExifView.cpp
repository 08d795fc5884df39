// SPDX-License-Identifier: MIT
#include "lumora/viewer/ExifView.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"

TViewerRow SplitViewerLine(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        // With no "=", the caption is empty and the whole trimmed line is the value.
        return {QString(), line.trimmed(), false};
    }
    // The caption ends two characters before the "=" (the blank of " = " goes); a line starting with "="
    // or " =" has none, where a negative count would otherwise be read as "the whole line".
    const qsizetype captionLength = std::max<qsizetype>(0, equals - 1);
    // Example: "Marke = Canon" has "=" at 6, so the caption is left(5) "Marke" and the value
    // "Canon"; for "a=b=c" the value is "b=c".
    return {line.left(captionLength).trimmed(), line.mid(equals + 1).trimmed(), false};
}

std::optional<TViewerContent> BuildViewerContent(const TImageRow& row) {
    // A resolution of "-" or an empty one means there is nothing to show, so the file is not even
    // read.
    if (row.Cells[CellResolution].trimmed() == QLatin1String("-") || row.Cells[CellResolution].isEmpty()) {
        return std::nullopt;
    }
    TViewerContent content;
    TimgData image(255);
    image.ReadImageFile(row.RealPath().native());
    // The list opens with the file and folder rows; each section then adds an empty spacer row, a
    // heading row flagged IsHeading, and one split row per line.
    content.Rows.append({QStringLiteral("Datei"), row.Caption, false});
    content.Rows.append({QStringLiteral("Ordner"), row.Cells[CellFolder], false});
    for (const TMetadataSection& section : MetadataSections(image)) {
        content.Rows.append({QString(), QString(), false});
        content.Rows.append({DecodeMetadataText(ViewerHeading(section.Kind)), QString(), true});
        for (const std::string& line : section.Lines) {
            content.Rows.append(SplitViewerLine(DecodeMetadataText(line)));
        }
    }
    const QString summary = DecodeMetadataText(SummaryText(image));
    if (!summary.isEmpty()) {
        // An empty summary leaves Summary with no lines rather than one empty line.
        content.Summary = summary.split(QStringLiteral("\r\n"));
    }
    return content;
}

TExportTable ViewerExportTable(const QList<TViewerRow>& rows) {
    // The two columns have no captions.
    TExportTable table{{QString(), QString()}, ViewerTable(rows), {0, 1}, {}};
    // Row indices match the table's rows because ViewerTable maps rows one to one, so each
    // heading's index marks the same row in the export.
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).IsHeading) {
            table.HeadingRows.append(row);
        }
    }
    return table;
}

QList<QStringList> ViewerTable(const QList<TViewerRow>& rows) {
    QList<QStringList> table;
    table.reserve(rows.size());
    for (const TViewerRow& row : rows) {
        // A heading row has an empty Value, so its second text is empty; spacer rows give two
        // empty texts.
        table.append({row.Caption, row.Value});
    }
    return table;
}
