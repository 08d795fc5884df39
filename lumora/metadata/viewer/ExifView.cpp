// SPDX-License-Identifier: MIT
#include "lumora/metadata/viewer/ExifView.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/ListExport.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/catalogue/XlsWriter.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "support/FileWriter.h"
#include "support/eFileTools.h"

namespace {

constexpr char LineEnd[] = "\r\n";

QString csvField(const QString& text, QChar separator) {
    if (!text.contains(separator) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    return QLatin1Char('"') + QString(text).replace(QLatin1String("\""), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString htmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

/// Text as RTF: the markup characters escaped, everything beyond ASCII as a Unicode escape with "?" for
/// readers that cannot show it, line breaks as \line.
QByteArray rtfText(const QString& text) {
    QByteArray out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += static_cast<char>(u);
        } else if (u == u'\n') {
            out += "\\line ";
        } else if (u == u'\r') {
            continue;
        } else if (u < 0x20) {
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
        return {QString(), line.trimmed(), false};
    }
    // The caption ends two characters before the "=" (the blank of " = " goes); a line starting with "="
    // or " =" has none, where a negative count would otherwise be read as "the whole line".
    const qsizetype captionLength = std::max<qsizetype>(0, equals - 1);
    return {line.left(captionLength).trimmed(), line.mid(equals + 1).trimmed(), false};
}

std::optional<TViewerContent> BuildViewerContent(const TImageRow& row) {
    if (row.Cells[CellResolution].trimmed() == QLatin1String("-") || row.Cells[CellResolution].isEmpty()) {
        return std::nullopt;
    }
    TViewerContent content;
    TimgData image(255);
    image.ReadImageFile(NativePath(AddBackslash(row.Cells[CellFolder]) + row.Caption).string());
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
        content.Summary = summary.split(QStringLiteral("\r\n"));
    }
    return content;
}

QList<QStringList> ViewerTable(const QList<TViewerRow>& rows) {
    QList<QStringList> table;
    table.reserve(rows.size());
    for (const TViewerRow& row : rows) {
        table.append({row.Caption, row.Value});
    }
    return table;
}

QByteArray BuildViewerCsv(const QList<TViewerRow>& rows, QChar separator) {
    QByteArray csv;
    for (const TViewerRow& row : rows) {
        csv += (csvField(row.Caption, separator) + separator + csvField(row.Value, separator)).toLocal8Bit();
        csv += LineEnd;
    }
    return csv;
}

QByteArray BuildViewerHtml(const QList<TViewerRow>& rows) {
    QByteArray html = QByteArray("<table border=\"1\" cellspacing=\"0\" width=\"100%\">") + LineEnd;
    const auto cell = [](const QString& text) {
        return QByteArray("<td nowrap>") +
               (text.isEmpty() ? QByteArray("<br>") : htmlEscaped(text).toLocal8Bit()) + "</td>" + LineEnd;
    };
    for (const TViewerRow& row : rows) {
        html += QByteArray("<tr>") + LineEnd;
        html += cell(row.Caption);
        html += cell(row.Value);
        html += QByteArray("</tr>") + LineEnd;
    }
    html += QByteArray("</table><p>") + LineEnd;
    return html;
}

QByteArray BuildViewerRtf(const QList<TViewerRow>& rows) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n";
    for (const TViewerRow& row : rows) {
        rtf += "\\trowd\\trgaph70\\cellx3100\\cellx7400\r\n";
        rtf += "\\pard\\intbl ";
        if (row.IsHeading) {
            rtf += "{\\b " + rtfText(row.Caption) + "}";
        } else {
            rtf += rtfText(row.Caption);
        }
        rtf += "\\cell\\pard\\intbl " + rtfText(row.Value) + "\\cell\\row\r\n";
    }
    rtf += "\\pard\\par}\r\n";
    return rtf;
}

bool WriteViewerExport(TViewerExport format, const QString& fileName, const QList<TViewerRow>& rows,
                       int delimeter, QString* error) {
    QByteArray bytes;
    switch (format) {
    case TViewerExport::Csv:
        bytes = BuildViewerCsv(rows, CsvSeparator(delimeter));
        break;
    case TViewerExport::Doc:
        bytes = BuildViewerRtf(rows);
        break;
    case TViewerExport::Html:
        bytes = BuildViewerHtml(rows);
        break;
    case TViewerExport::Xls:
        if (!BuildXlsWorkbook(ViewerTable(rows), &bytes, error)) {
            return false;
        }
        break;
    }
    return WriteWholeFile(fileName, bytes, error);
}
