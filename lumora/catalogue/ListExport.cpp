// SPDX-License-Identifier: MIT
#include "ListExport.h"

#include "lumora/catalogue/XlsWriter.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"

#include <QStringList>

namespace {

// The fixed pieces of the HTML table, kept together so the file's form is decided in one place.
constexpr char HtmlTableOpen[] = "<table border=\"1\" cellspacing=\"0\" width=\"100%\">";
constexpr char HtmlRowOpen[] = "<tr>";
constexpr char HtmlRowClose[] = "</tr>";
constexpr char HtmlCellOpen[] = "<td nowrap>";
constexpr char HtmlCellClose[] = "</td>";
constexpr char HtmlBoldOpen[] = "<b>";
constexpr char HtmlBoldClose[] = "</b>";
constexpr char HtmlEmptyCell[] = "<br>";
constexpr char HtmlTableClose[] = "</table><p>";
constexpr char LineEnd[] = "\r\n";
constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

QLatin1StringView htmlEntity(QChar c) {
    switch (c.unicode()) {
    case u'&':
        return QLatin1StringView("&amp;");
    case u'<':
        return QLatin1StringView("&lt;");
    case u'>':
        return QLatin1StringView("&gt;");
    case u'"':
        return QLatin1StringView("&quot;");
    default:
        return {};
    }
}

QByteArray htmlLine(const char* tag) {
    return QByteArray(tag) + LineEnd;
}

} // namespace

QString HtmlEscaped(const QString& text) {
    // Most texts hold no markup character: they are handed back shared, and the others copied in runs
    // between those characters, not one character at a time (a report escapes every line it writes).
    QString escaped;
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QLatin1StringView entity = htmlEntity(text[at]);
        if (entity.isEmpty()) {
            continue;
        }
        if (runStart == 0) {
            escaped.reserve(text.size() + 16);
        }
        escaped.append(QStringView(text).sliced(runStart, at - runStart)).append(entity);
        runStart = at + 1;
    }
    if (runStart == 0) {
        return text;
    }
    return escaped.append(QStringView(text).sliced(runStart));
}

namespace {

QByteArray htmlCell(const QString& text, bool bold) {
    QByteArray line = HtmlCellOpen;
    if (text.isEmpty()) {
        line += HtmlEmptyCell;
    } else {
        if (bold) {
            line += HtmlBoldOpen;
        }
        line += HtmlEscaped(text).toLocal8Bit();
        if (bold) {
            line += HtmlBoldClose;
        }
    }
    line += HtmlCellClose;
    line += LineEnd;
    return line;
}

/// The table carries no document head and thus no charset; a browser assumes its own default (on
/// Windows the system code page, which the file is then written in). Where the local 8-bit text is UTF-8
/// the byte-order mark is the one label every browser honours.
QByteArray htmlFileStart() {
    return QStringLiteral("\u00e4").toLocal8Bit() == QByteArray("\xC3\xA4") ? QByteArray(Utf8ByteOrderMark)
                                                                            : QByteArray();
}

/// A field as a CSV reader needs it (RFC 4180): quoted, with its quotes doubled, only when it holds the
/// separator, a quote or a line break, so that every other field stays as it stands.
QString csvField(const QString& text, QChar separator) {
    const bool needsQuotes =
        text.contains(separator) || text.contains(u'"') || text.contains(u'\r') || text.contains(u'\n');
    if (!needsQuotes) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

/// Replaces the file only once everything is written, so a failed save leaves an earlier file whole. The
/// CSV and HTML files have their own error text ("Cannot create file " and the name).
bool writeFile(const QString& fileName, const QByteArray& content, QString* error) {
    if (!WriteWholeFile(fileName, content, nullptr)) {
        return ReportFailure(error, QStringLiteral("Cannot create file ") + fileName);
    }
    return true;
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

QChar CsvSeparator(int delimeter) {
    switch (delimeter) {
    case 0:
        return u',';
    case 2:
        return u'\t';
    default:
        return u';';
    }
}

QList<int> DefaultColumnOrder() {
    QList<int> order;
    for (int column = 0; column < ImageListColumnCount; ++column) {
        order.append(column);
    }
    return order;
}

QByteArray BuildTableCsv(const QList<QStringList>& table, QChar separator) {
    QByteArray csv;
    for (const QStringList& row : table) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QString& text : row) {
            fields.append(csvField(text, separator));
        }
        csv += fields.join(separator).toLocal8Bit();
        csv += LineEnd;
    }
    return csv;
}

QByteArray BuildTableHtml(const QStringList& captions, const QList<QStringList>& table) {
    QByteArray html = htmlLine(HtmlTableOpen);
    html += htmlLine(HtmlRowOpen);
    for (const QString& caption : captions) {
        html += htmlCell(caption, true);
    }
    html += htmlLine(HtmlRowClose);
    for (const QStringList& row : table) {
        html += htmlLine(HtmlRowOpen);
        for (const QString& text : row) {
            html += htmlCell(text, false);
        }
        html += htmlLine(HtmlRowClose);
    }
    html += htmlLine(HtmlTableClose);
    return html;
}

QByteArray BuildTableRtf(const QList<QStringList>& table, const QList<int>& headingRows) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20\r\n";
    for (int index = 0; index < table.size(); ++index) {
        const QStringList& row = table.at(index);
        // The first column 3100 twips wide, every further one 4300.
        rtf += "\\trowd\\trgaph70";
        for (int column = 0; column < row.size(); ++column) {
            rtf += "\\cellx" + QByteArray::number(3100 + 4300 * column);
        }
        rtf += "\r\n";
        for (int column = 0; column < row.size(); ++column) {
            const bool bold = column == 0 && headingRows.contains(index);
            rtf += "\\pard\\intbl ";
            rtf += bold ? "{\\b " + rtfText(row.at(column)) + "}" : rtfText(row.at(column));
            rtf += "\\cell";
        }
        rtf += "\\row\r\n";
    }
    rtf += "\\pard\\par}\r\n";
    return rtf;
}

QList<QStringList> ListTable(const QList<TImageRow>& rows, const QList<int>& columnOrder) {
    QList<QStringList> table;
    table.reserve(rows.size());
    for (const TImageRow& row : rows) {
        QStringList texts;
        texts.reserve(columnOrder.size());
        for (const int column : columnOrder) {
            texts.append(row.ColumnText(column));
        }
        table.append(texts);
    }
    return table;
}

QByteArray BuildListCsv(const QList<TImageRow>& rows, QChar separator) {
    return BuildTableCsv(ListTable(rows, DefaultColumnOrder()), separator);
}

QByteArray BuildListHtml(const QList<TImageRow>& rows, const QList<int>& columnOrder) {
    const auto& captions = ImageListColumnCaptions();
    QStringList shownCaptions;
    for (const int column : columnOrder) {
        shownCaptions.append(column >= 0 && column < ImageListColumnCount ? captions[column] : QString());
    }
    return BuildTableHtml(shownCaptions, ListTable(rows, columnOrder));
}

bool WriteTableCsv(const QString& fileName, const QList<QStringList>& table, int delimeter, QString* error) {
    return writeFile(fileName, BuildTableCsv(table, CsvSeparator(delimeter)), error);
}

bool WriteTableHtml(const QString& fileName, const QStringList& captions, const QList<QStringList>& table,
                    QString* error) {
    return writeFile(fileName, htmlFileStart() + BuildTableHtml(captions, table), error);
}

bool WriteTableXls(const QString& fileName, const QList<QStringList>& table, QString* error) {
    QByteArray workbook;
    if (!BuildXlsWorkbook(table, &workbook, error)) {
        return false;
    }
    // The workbook is saved by the spreadsheet program, whose failure has no text of ours: the writer's
    // text names the file and the system's reason.
    return WriteWholeFile(fileName, workbook, error);
}

TExportTable ListExportTable(const QList<TImageRow>& rows, const QList<int>& shownOrder) {
    const auto& captions = ImageListColumnCaptions();
    return {
        QStringList(captions.begin(), captions.end()), ListTable(rows, DefaultColumnOrder()), shownOrder, {}};
}
