// SPDX-License-Identifier: MIT
#include "lumora/shelltools/CopyListFile.h"

#include "support/ErrorReport.h"

#include <QFile>
#include <algorithm>
#include <optional>

namespace {

constexpr char kTab = '\t';
constexpr char kBackspace = '\b';
// A list of a million images is about 100 MB; anything far beyond is not a list file.
constexpr qint64 kMaxFileSize = 512LL * 1024 * 1024;
// Rows that no line fills are left out of the file, so a list may have more rows than its file has lines.
// Each still costs memory; more than a million such rows is no list anybody gathered by hand.
constexpr qsizetype kMaxRowsWithoutLine = 1'000'000;

QString corruptText(const QString& path) {
    return QStringLiteral("File contains no data or corrupt file ") + path;
}

/// A decimal number; "anything else counts as 0", as the first line's rule says.
int numberOrZero(const QByteArray& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : 0;
}

std::optional<int> number(const QByteArray& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QByteArrayList splitLines(const QByteArray& bytes) {
    QByteArrayList lines = bytes.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r')) {
            line.chop(1);
        }
    }
    // The line end of the last line leaves an empty piece behind it.
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

QByteArray encodeText(QByteArray text) {
    return text.replace('\r', kTab).replace('\n', kBackspace);
}

QByteArray decodeText(QByteArray text) {
    return text.replace(kTab, '\r').replace(kBackspace, '\n');
}

} // namespace

QByteArray CopyListFileBytes(const QByteArrayList& rows, int columnWidth) {
    QByteArray bytes = "1," + QByteArray::number(rows.size()) + "\r\n";
    bytes += "cw 0," + QByteArray::number(columnWidth) + "\r\n";
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (rows[row].isEmpty()) {
            continue;
        }
        bytes += "0," + QByteArray::number(row) + ",-1," + encodeText(rows[row]) + "\r\n";
    }
    return bytes;
}

QByteArrayList CopyListRows(const QList<TNativePath>& files) {
    QByteArrayList rows;
    rows.reserve(files.size());
    for (const TNativePath& file : files) {
        rows.append(QByteArray::fromStdString(file.Path().string()));
    }
    return rows;
}

QList<TNativePath> CopyListFiles(const QByteArrayList& rows) {
    QList<TNativePath> files;
    files.reserve(rows.size());
    for (const QByteArray& row : rows) {
        files.append(row.isEmpty() ? TNativePath() : TNativePath(std::filesystem::path(row.toStdString())));
    }
    return files;
}

bool ParseCopyListFile(const QByteArray& bytes, const QString& path, TCopyListFile* result, QString* error) {
    const QByteArrayList lines = splitLines(bytes);
    if (lines.isEmpty()) {
        return ReportFailure(error, corruptText(path));
    }
    const QByteArray& head = lines.front();
    const qsizetype comma = head.indexOf(',');
    const int columns = comma < 0 ? 0 : numberOrZero(head.left(comma));
    const int rows = comma < 0 ? 0 : numberOrZero(head.mid(comma + 1));
    // The count sizes the list before any row is read: a count beyond both the file's lines and the rows
    // a list can leave out is a corrupt file, not a reason to create two billion rows.
    if (columns <= 0 || rows <= 0 || rows > std::max(lines.size(), kMaxRowsWithoutLine)) {
        return ReportFailure(error, corruptText(path));
    }

    TCopyListFile read;
    read.ColumnCount = columns;
    read.Rows = QByteArrayList(rows);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        if (line.isEmpty()) {
            continue;
        }
        if (line.startsWith("cw")) {
            const qsizetype widthComma = line.indexOf(',');
            const std::optional<int> column = number(line.mid(2, widthComma - 2));
            const std::optional<int> width = number(line.mid(widthComma + 1));
            if (widthComma < 0 || !column || !width || *column < 0 || *width < 0) {
                return ReportFailure(error, corruptText(path));
            }
            read.ColumnWidths.insert(*column, *width);
            continue;
        }
        const qsizetype first = line.indexOf(',');
        const qsizetype second = first < 0 ? -1 : line.indexOf(',', first + 1);
        const qsizetype third = second < 0 ? -1 : line.indexOf(',', second + 1);
        if (third < 0) {
            return ReportFailure(error, corruptText(path));
        }
        const std::optional<int> column = number(line.left(first));
        const std::optional<int> row = number(line.mid(first + 1, second - first - 1));
        if (!column || !row || *row < 0 || *row >= rows) {
            return ReportFailure(error, corruptText(path));
        }
        if (*column == 0) {
            read.Rows[*row] = decodeText(line.mid(third + 1));
        }
    }
    *result = std::move(read);
    return true;
}

bool ReadCopyListFile(const QString& path, TCopyListFile* result, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return ReportFailure(error, QStringLiteral("File ") + path + QStringLiteral(" not found"));
    }
    if (file.size() > kMaxFileSize) {
        return ReportFailure(error, corruptText(path));
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return ReportFailure(error, QStringLiteral("File ") + path + QStringLiteral(" not found"));
    }
    return ParseCopyListFile(bytes, path, result, error);
}
