// SPDX-License-Identifier: MIT
#include "History.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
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

bool WriteHistoryFile(const QString& filePath, const QStringList& entries, QString* errorText) {
    QByteArray content;
    for (const QString& entry : entries) {
        content += entry.toLocal8Bit();
        content += "\r\n";
    }
    QSaveFile file(filePath);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit()) {
        return true;
    }
    if (errorText) {
        *errorText = QStringLiteral("Cannot create file ") + filePath;
    }
    return false;
}

bool HistoryContains(const QStringList& entries, const QString& text) {
    return entries.contains(text, Qt::CaseInsensitive);
}

THistoryList::THistoryList(QString filePath) : mFilePath(std::move(filePath)) {}

void THistoryList::Load() {
    mEntries = ReadHistoryFile(mFilePath);
}

bool THistoryList::RememberAndSave(const QString& text) {
    const QString entry = text.trimmed();
    if (!entry.isEmpty() && !HistoryContains(mEntries, entry)) {
        mEntries.append(entry);
    }
    mLastError.clear();
    // A field not yet bound to a history file keeps its entries in memory only.
    if (mFilePath.isEmpty()) {
        return true;
    }
    return WriteHistoryFile(mFilePath, mEntries, &mLastError);
}
