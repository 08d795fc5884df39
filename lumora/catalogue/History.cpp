// SPDX-License-Identifier: MIT
#include "History.h"

#include "support/ErrorReport.h"
#include "support/FileWriter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <utility>

QString HistoryFilePath(const QString& dataFolder, const QString& fileName) {
    return QDir(dataFolder).filePath(fileName);
}

QStringList ReadHistoryFile(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromLocal8Bit(file.readAll());
    if (text.isEmpty()) {
        return {};
    }
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineEnd);
    // The line end after the last entry does not start another entry.
    if (lines.last().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

bool WriteHistoryFile(const QString& filePath, const QStringList& entries, QString* error) {
    QByteArray content;
    for (const QString& entry : entries) {
        content += entry.toLocal8Bit();
        content += "\r\n";
    }
    if (!WriteWholeFile(filePath, content, nullptr)) {
        return ReportFailure(error, QStringLiteral("Cannot create file ") + filePath);
    }
    return true;
}

bool HistoryContains(const QStringList& entries, const QString& text) {
    return entries.contains(text, Qt::CaseInsensitive);
}

THistoryList::THistoryList(QString filePath) : mFilePath(std::move(filePath)) {}

void THistoryList::Load() {
    mEntries = ReadHistoryFile(mFilePath);
}

bool THistoryList::RememberAndSave(const QString& text, QString* error) {
    const QString entry = text.trimmed();
    if (!entry.isEmpty() && !HistoryContains(mEntries, entry)) {
        mEntries.append(entry);
    }
    // A field not yet bound to a history file keeps its entries in memory only.
    if (mFilePath.isEmpty()) {
        return true;
    }
    return WriteHistoryFile(mFilePath, mEntries, error);
}
