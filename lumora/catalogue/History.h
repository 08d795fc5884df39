// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The input histories: one file of folders and one of file names in the data folder, shared by every
// edit field of their kind. Headless, so the rules are tested without windows.

/// File name of the folder history.
inline const QString FolderHistoryFileName = QStringLiteral("Ordner.dat");
/// File name of the file-name history.
inline const QString NameHistoryFileName = QStringLiteral("Namen.dat");

/// Full path of a history file in `dataFolder` (with or without trailing separator).
QString HistoryFilePath(const QString& dataFolder, const QString& fileName);

/// One entry of a history file. A line read from the file keeps its bytes, so that it is written back
/// exactly as it was: a folder written in Latin-1 by an older program is shown readable (UTF-8 when the
/// bytes are valid UTF-8, else Windows-1252) and still names its folder when saved again.
struct THistoryEntry {
    QString Text;     ///< as shown and compared
    QByteArray Bytes; ///< the line as read from the file; empty for an entry added since (written as UTF-8)

    /// The line as it goes into the file.
    QByteArray FileBytes() const;
};

/// The entries of a history file; CR, LF and CR LF all end a line. A missing or unreadable file is an
/// empty history.
QList<THistoryEntry> ReadHistoryEntries(const QString& filePath);
/// The texts of ReadHistoryEntries.
QStringList ReadHistoryFile(const QString& filePath);

/// Replaces the file by the entries, one per line, each ended by CR LF (an empty list gives an empty
/// file). On failure the earlier file stays byte for byte and `error` holds the message for the error box
/// (the file and the system's reason).
bool WriteHistoryEntries(const QString& filePath, const QList<THistoryEntry>& entries, QString* error);

/// True when `entries` holds `text`, case ignored.
bool HistoryContains(const QStringList& entries, const QString& text);

/// One field's history: its own list of entries (its lookup list) and the file it is saved to.
class THistoryList {
public:
    explicit THistoryList(QString filePath = {});

    const QString& FilePath() const { return mFilePath; }
    void SetFilePath(const QString& filePath) { mFilePath = filePath; }

    /// Entries in the order they were added, oldest first.
    const QStringList& Entries() const { return mTexts; }
    /// Replaces the entries; a text that is already in the list keeps the bytes it was read as.
    void SetEntries(const QStringList& entries);

    /// Empties the list and fills it from the file when the file exists.
    void Load();

    /// Adds `text`, trimmed, when it is not blank and not yet in the list (case ignored), then writes the
    /// whole list to the file, even when nothing was added, so the last field left decides the content.
    /// False, with the message in `error`, when the file could not be written; the list keeps the new
    /// entry. Without a file path only the list changes.
    bool RememberAndSave(const QString& text, QString* error);

private:
    QString mFilePath;
    QList<THistoryEntry> mEntries;
    QStringList mTexts; ///< the texts of mEntries, for lookups and the drop-down
};
