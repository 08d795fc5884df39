// SPDX-License-Identifier: MIT
#include "lumora/metadata/viewer/ExifView.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/ListExport.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "support/FileWriter.h"

namespace {

/// Text as RTF: the markup characters escaped, everything beyond ASCII as a Unicode escape with "?" for
/// readers that cannot show it, line breaks as \line.
QByteArray rtfText(const QString& text) {
    // The RTF control characters backslash, "{" and "}" are the only ones written as a backslash
    // followed by the character itself.
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\r') {
            // Carriage returns are dropped so that a "\r\n" pair becomes a single \line rather
            // than a line break plus a blank.
            continue;
        } else if (u < 0x20) {
            // Any other control character below 0x20 becomes a blank.
            out += ' ';
        } else if (u < 0x80) {
            out += static_cast<char>(u);
        } else {
            out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
        }
    }
    return out;
}

} // namespace

TViewerRow SplitViewerLine(const QString& line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        // Without "=" the whole trimmed line becomes the value and the caption stays empty.
        return {QString(), line.trimmed(), false};
    }
    // The caption ends two characters before the "=" (the blank of " = " goes); a line starting with "="
    // or " =" has none, where a negative count would otherwise be read as "the whole line".
    const qsizetype captionLength = std::max<qsizetype>(0, equals - 1);
    // Only the first "=" splits the line, so later ones stay in the value. For "Blende = f/2.8"
    // the "=" is at index 7, captionLength is 6, the caption is "Blende" and the value is "f/2.8".
    return {line.left(captionLength).trimmed(), line.mid(equals + 1).trimmed(), false};
}

std::optional<TViewerContent> BuildViewerContent(const TImageRow& row) {
    // A row whose resolution cell is empty or "-" gets no viewer content at all.
    if (row.Cells[CellResolution].trimmed() == QLatin1String("-") || row.Cells[CellResolution].isEmpty()) {
        return std::nullopt;
    }
    TViewerContent content;
    TimgData image(255);
    image.ReadImageFile(row.RealPath().native());
    // The file name and folder come from the list row itself and always come before the metadata
    // sections.
    content.Rows.append({QStringLiteral("Datei"), row.Caption, false});
    content.Rows.append({QStringLiteral("Ordner"), row.Cells[CellFolder], false});
    for (const TMetadataSection& section : MetadataSections(image)) {
        // Each section is set off by an empty row and then a heading row whose value is empty and
        // whose IsHeading is true.
        content.Rows.append({QString(), QString(), false});
        content.Rows.append({DecodeMetadataText(ViewerHeading(section.Kind)), QString(), true});
        for (const std::string& line : section.Lines) {
            content.Rows.append(SplitViewerLine(DecodeMetadataText(line)));
        }
    }
    const QString summary = DecodeMetadataText(SummaryText(image));
    if (!summary.isEmpty()) {
        // An empty summary leaves Summary untouched; otherwise it is split into lines at each
        // "\r\n".
        content.Summary = summary.split(QStringLiteral("\r\n"));
    }
    return content;
}

QList<QStringList> ViewerTable(const QList<TViewerRow>& rows) {
    QList<QStringList> table;
    table.reserve(rows.size());
    for (const TViewerRow& row : rows) {
        // The heading flag is dropped, so in the table a heading is just a caption with an empty
        // value.
        table.append({row.Caption, row.Value});
    }
    return table;
}

QByteArray BuildViewerRtf(const QList<TViewerRow>& rows) {
    // Code page 1252 and Arial as font 0 at size 20, which is in half points and so gives 10 pt.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n";
    for (const TViewerRow& row : rows) {
        // Each viewer row is its own two-cell table row, with the cells' right edges at 3100 and
        // 7400 twips.
        rtf += "\\trowd\\trgaph70\\cellx3100\\cellx7400\r\n";
        rtf += "\\pard\\intbl ";
        if (row.IsHeading) {
            rtf += "{\\b " + rtfText(row.Caption) + "}";
        } else {
            rtf += rtfText(row.Caption);
        }
        rtf += "\\cell\\pard\\intbl " + rtfText(row.Value) + "\\cell\\row\r\n";
    }
    // An ordinary paragraph after the last row ends the table, and the brace closes the document.
    rtf += "\\pard\\par}\r\n";
    return rtf;
}

bool WriteViewerExport(TViewerExport format, const QString& fileName, const QList<TViewerRow>& rows,
                       int delimeter, QString* error) {
    // The list's own exporters, the same the main window's list uses; the two columns have no captions.
    switch (format) {
    case TViewerExport::Csv:
        // The caller's delimiter is passed to the CSV writer unchanged.
        return WriteTableCsv(fileName, ViewerTable(rows), delimeter, error);
    case TViewerExport::Doc:
        return WriteWholeFile(fileName, BuildViewerRtf(rows), error);
    case TViewerExport::Html:
        return WriteTableHtml(fileName, {QString(), QString()}, ViewerTable(rows), error);
    case TViewerExport::Xls:
        return WriteTableXls(fileName, ViewerTable(rows), error);
    }
    // Reached only for a format value outside the enumerators handled above.
    return false;
}
