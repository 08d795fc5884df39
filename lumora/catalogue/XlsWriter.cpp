// SPDX-License-Identifier: MIT
#include "XlsWriter.h"

#include "lumora/catalogue/CompoundFile.h"
#include "support/ErrorReport.h"

#include <QHash>
#include <QtEndian>
#include <algorithm>

namespace {

// Record identifiers of the few BIFF8 records a plain text sheet needs.
constexpr quint16 RecBof = 0x0809;
constexpr quint16 RecEof = 0x000A;
constexpr quint16 RecCodePage = 0x0042;
constexpr quint16 RecWindow1 = 0x003D;
constexpr quint16 RecDateMode = 0x0022;
constexpr quint16 RecFont = 0x0031;
constexpr quint16 RecXf = 0x00E0;
constexpr quint16 RecStyle = 0x0293;
constexpr quint16 RecBoundSheet = 0x0085;
constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecExtSst = 0x00FF;
constexpr quint16 RecDimensions = 0x0200;
constexpr quint16 RecWindow2 = 0x023E;
constexpr quint16 RecLabelSst = 0x00FD;

/// Largest record body; longer data goes on in CONTINUE records.
constexpr qsizetype MaxRecordBody = 8224;
/// Excel wants 15 style formats before the first cell format.
constexpr quint16 CellXfIndex = 15;

class TRecordBuffer {
public:
    QByteArray Data;

    void u8(quint8 v) { Data.append(static_cast<char>(v)); }
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        Data.append(b, 2);
    }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        Data.append(b, 4);
    }
    void bytes(const QByteArray& b) { Data.append(b); }
};

/// Appends one record (header and body) to the stream.
void putRecord(QByteArray& stream, quint16 type, const QByteArray& body) {
    TRecordBuffer header;
    header.u16(type);
    header.u16(static_cast<quint16>(body.size()));
    stream.append(header.Data);
    stream.append(body);
}

bool fitsInOneByte(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

/// Characters of `text` from `from`, `count` of them, in the compressed (one byte) or UTF-16 form.
QByteArray encodeChars(const QString& text, qsizetype from, qsizetype count, bool compressed) {
    QByteArray out;
    out.reserve(count * (compressed ? 1 : 2));
    for (qsizetype i = from; i < from + count; ++i) {
        const quint16 c = text.at(i).unicode();
        out.append(static_cast<char>(c & 0xFF));
        if (!compressed) {
            out.append(static_cast<char>(c >> 8));
        }
    }
    return out;
}

/// A short text (font or sheet name) with an 8-bit character count.
QByteArray shortString(const QString& text) {
    TRecordBuffer b;
    const bool compressed = fitsInOneByte(text);
    b.u8(static_cast<quint8>(text.size()));
    b.u8(compressed ? 0 : 1);
    b.bytes(encodeChars(text, 0, text.size(), compressed));
    return b.Data;
}

QByteArray bofBody(quint16 substreamType) {
    TRecordBuffer b;
    b.u16(0x0600); // BIFF8
    b.u16(substreamType);
    b.u16(0x0DBB); // build
    b.u16(0x07CC); // year
    b.u32(0);      // file history
    b.u32(0x06);   // lowest version that can read the file
    return b.Data;
}

QByteArray fontBody() {
    TRecordBuffer b;
    b.u16(200);    // 10 points in twips
    b.u16(0);      // no italic, strike-out, ...
    b.u16(0x7FFF); // automatic colour
    b.u16(400);    // normal weight
    b.u16(0);      // no super- or subscript
    b.u8(0);       // no underline
    b.u8(0);       // family
    b.u8(0);       // character set
    b.u8(0);
    b.bytes(shortString(QStringLiteral("Arial")));
    return b.Data;
}

QByteArray xfBody(bool styleXf) {
    TRecordBuffer b;
    b.u16(0);                         // font
    b.u16(0);                         // number format "General"
    b.u16(styleXf ? 0xFFF5 : 0x0001); // locked; style formats have no parent, cell formats inherit from 0
    b.u8(0x20);                       // bottom aligned
    b.u8(0);                          // no rotation
    b.u8(0);                          // no indent
    b.u8(styleXf ? 0xF4 : 0x00);      // which attributes this format sets
    b.u32(0);                         // no borders
    b.u32(0);
    b.u16(0x20C0); // default pattern colours
    return b.Data;
}

/// The shared string table: SST with CONTINUE records, then EXTSST (an index into it). `streamOffset` is
/// where the SST record will start in the workbook stream.
QByteArray sharedStrings(const QStringList& strings, quint32 totalReferences, qsizetype streamOffset) {
    QByteArray out;
    TRecordBuffer body;
    body.u32(totalReferences);
    body.u32(static_cast<quint32>(strings.size()));
    quint16 recordType = RecSst;

    const qsizetype perBucket = std::max<qsizetype>(8, (strings.size() + 127) / 128);
    TRecordBuffer index;
    index.u16(static_cast<quint16>(perBucket));

    auto flush = [&] {
        putRecord(out, recordType, body.Data);
        body.Data.clear();
        recordType = RecContinue;
    };

    for (qsizetype s = 0; s < strings.size(); ++s) {
        const QString& text = strings.at(s);
        const bool compressed = fitsInOneByte(text);
        const qsizetype charSize = compressed ? 1 : 2;
        // The character count and flags may not be split from the first character.
        if (MaxRecordBody - body.Data.size() < 3 + (text.isEmpty() ? 0 : charSize)) {
            flush();
        }
        if (s % perBucket == 0) {
            const qsizetype recordStart = streamOffset + out.size();
            index.u32(static_cast<quint32>(recordStart + 4 + body.Data.size()));
            index.u16(static_cast<quint16>(4 + body.Data.size()));
            index.u16(0);
        }
        body.u16(static_cast<quint16>(text.size()));
        body.u8(compressed ? 0 : 1);
        qsizetype written = 0;
        while (written < text.size()) {
            qsizetype room = (MaxRecordBody - body.Data.size()) / charSize;
            if (room == 0) {
                // A text split across records starts its rest with the flags byte again.
                flush();
                body.u8(compressed ? 0 : 1);
                room = (MaxRecordBody - 1) / charSize;
            }
            const qsizetype count = std::min(room, text.size() - written);
            body.bytes(encodeChars(text, written, count, compressed));
            written += count;
        }
    }
    flush();
    putRecord(out, RecExtSst, index.Data);
    return out;
}

} // namespace

bool BuildXlsWorkbook(const QList<QStringList>& rows, QByteArray* workbook, QString* error) {
    if (rows.size() > XlsMaxRows) {
        return ReportFailure(
            error, QStringLiteral("Die Liste hat mehr Zeilen, als eine Excel-Datei fassen kann (%1).")
                       .arg(XlsMaxRows));
    }

    // Collect the distinct texts; cells refer to them by number.
    QStringList strings;
    QHash<QString, quint32> stringIndex;
    quint32 references = 0;
    qsizetype columnCount = 0;
    for (const QStringList& row : rows) {
        if (row.size() > XlsMaxColumns) {
            return ReportFailure(
                error, QStringLiteral("Die Liste hat mehr Spalten, als eine Excel-Datei fassen kann (%1).")
                           .arg(XlsMaxColumns));
        }
        columnCount = std::max(columnCount, row.size());
        for (const QString& text : row) {
            if (text.isEmpty()) {
                continue;
            }
            if (text.size() > XlsMaxCellText) {
                return ReportFailure(
                    error, QStringLiteral("Ein Text ist zu lang für eine Excel-Zelle (höchstens %1 Zeichen).")
                               .arg(XlsMaxCellText));
            }
            ++references;
            if (!stringIndex.contains(text)) {
                stringIndex.insert(text, static_cast<quint32>(strings.size()));
                strings.append(text);
            }
        }
    }

    // Workbook globals. The sheet's position is known only at the end and is filled in then.
    QByteArray stream;
    putRecord(stream, RecBof, bofBody(0x0005));
    {
        TRecordBuffer b;
        b.u16(1200); // texts are UTF-16
        putRecord(stream, RecCodePage, b.Data);
    }
    {
        TRecordBuffer b;
        b.u16(0x0000); // window position and size in twips
        b.u16(0x0000);
        b.u16(0x4000);
        b.u16(0x2000);
        b.u16(0x0038); // horizontal and vertical scroll bars, sheet tabs
        b.u16(0);      // active sheet
        b.u16(0);      // first visible tab
        b.u16(1);      // selected sheets
        b.u16(600);    // width of the tab bar in 1/1000 of the window
        putRecord(stream, RecWindow1, b.Data);
    }
    {
        TRecordBuffer b;
        b.u16(0); // dates count from 1900
        putRecord(stream, RecDateMode, b.Data);
    }
    // Excel expects four fonts (it never uses number 4).
    for (int i = 0; i < 4; ++i) {
        putRecord(stream, RecFont, fontBody());
    }
    for (int i = 0; i < CellXfIndex; ++i) {
        putRecord(stream, RecXf, xfBody(true));
    }
    putRecord(stream, RecXf, xfBody(false));
    {
        TRecordBuffer b;
        b.u16(0x8000); // built-in style on format 0
        b.u8(0);       // "Normal"
        b.u8(0xFF);
        putRecord(stream, RecStyle, b.Data);
    }
    const qsizetype sheetPositionField = stream.size() + 4;
    {
        TRecordBuffer b;
        b.u32(0); // position of the sheet's BOF, filled in below
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        b.bytes(shortString(QStringLiteral("Tabelle1")));
        putRecord(stream, RecBoundSheet, b.Data);
    }
    stream.append(sharedStrings(strings, references, stream.size()));
    putRecord(stream, RecEof, {});

    // The worksheet.
    qToLittleEndian(static_cast<quint32>(stream.size()), stream.data() + sheetPositionField);
    putRecord(stream, RecBof, bofBody(0x0010));
    {
        TRecordBuffer b;
        b.u32(0);
        b.u32(static_cast<quint32>(rows.size())); // one past the last row
        b.u16(0);
        b.u16(static_cast<quint16>(columnCount)); // one past the last column
        b.u16(0);
        putRecord(stream, RecDimensions, b.Data);
    }
    {
        TRecordBuffer b;
        b.u16(0x06B6); // grid lines, headers, zero values, outline symbols, selected, shown
        b.u16(0);      // top row
        b.u16(0);      // left column
        b.u32(0x40);   // automatic grid line colour
        b.u16(0);      // zoom in page break preview: default
        b.u16(0);      // zoom in normal view: default
        b.u32(0);
        putRecord(stream, RecWindow2, b.Data);
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (row.at(c).isEmpty()) {
                continue;
            }
            TRecordBuffer b;
            b.u16(static_cast<quint16>(r));
            b.u16(static_cast<quint16>(c));
            b.u16(CellXfIndex);
            b.u32(stringIndex.value(row.at(c)));
            putRecord(stream, RecLabelSst, b.Data);
        }
    }
    putRecord(stream, RecEof, {});

    // Small workbooks are padded so the stream stays out of the mini stream; readers stop at the EOF above.
    if (stream.size() < CompoundFileMinStreamSize) {
        stream.append(QByteArray(CompoundFileMinStreamSize - stream.size(), '\0'));
    }
    *workbook = BuildCompoundFile(QStringLiteral("Workbook"), stream);
    return true;
}
