// SPDX-License-Identifier: MIT
#include "History.h"

#include "support/FileWriter.h"
#include "support/NativePath.h"

#include <QDir>
#include <QFile>
#include <utility>

QString HistoryFilePath(const QString& dataFolder, const QString& fileName) {
    return QDir(dataFolder).filePath(fileName);
}

QByteArray THistoryEntry::FileBytes() const {
    // Bytes are only trusted while they still say the text, so an entry can never be written as something
    // other than what was shown.
    if (!Bytes.isEmpty() && DecodeUtf8OrWindows1252(Bytes) == Text) {
        return Bytes;
    }
    return Text.toUtf8();
}

QList<THistoryEntry> ReadHistoryEntries(const QString& filePath) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray content = file.readAll();
    QList<THistoryEntry> entries;
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = start;
        while (end < content.size() && content[end] != '\r' && content[end] != '\n') {
            ++end;
        }
        // Every line decoded on its own: an older program may have added Latin-1 lines to a UTF-8 file.
        const QByteArray line = content.mid(start, end - start);
        entries.append({DecodeUtf8OrWindows1252(line), line});
        // The line end after the last entry does not start another entry.
        if (end + 1 < content.size() && content[end] == '\r' && content[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return entries;
}

QStringList ReadHistoryFile(const QString& filePath) {
    QStringList texts;
    for (const THistoryEntry& entry : ReadHistoryEntries(filePath)) {
        texts.append(entry.Text);
    }
    return texts;
}

bool WriteHistoryEntries(const QString& filePath, const QList<THistoryEntry>& entries, QString* error) {
    QByteArray content;
    for (const THistoryEntry& entry : entries) {
        content += entry.FileBytes();
        content += "\r\n";
    }
    return WriteWholeFile(filePath, content, error);
}

bool HistoryContains(const QStringList& entries, const QString& text) {
    return entries.contains(text, Qt::CaseInsensitive);
}

THistoryList::THistoryList(QString filePath) : mFilePath(std::move(filePath)) {}

void THistoryList::SetEntries(const QStringList& entries) {
    QList<THistoryEntry> kept;
    for (const QString& text : entries) {
        const qsizetype known = mTexts.indexOf(text);
        kept.append({text, known >= 0 ? mEntries.at(known).Bytes : QByteArray()});
    }
    mEntries = std::move(kept);
    mTexts = entries;
}

void THistoryList::Load() {
    mEntries = ReadHistoryEntries(mFilePath);
    mTexts.clear();
    for (const THistoryEntry& entry : std::as_const(mEntries)) {
        mTexts.append(entry.Text);
    }
}

bool THistoryList::RememberAndSave(const QString& text, QString* error) {
    const QString entry = text.trimmed();
    if (!entry.isEmpty() && !HistoryContains(mTexts, entry)) {
        mEntries.append({entry, {}});
        mTexts.append(entry);
    }
    // A field not yet bound to a history file keeps its entries in memory only.
    if (mFilePath.isEmpty()) {
        return true;
    }
    return WriteHistoryEntries(mFilePath, mEntries, error);
}
