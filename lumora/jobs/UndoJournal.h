// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/FileActions.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <filesystem>
#include <optional>
#include <set>

// The undo journal of a rename or sort job: a text file beside the job's log file (same name, extension
// ".undo"), written while the job runs, one line per file operation, so that it also holds after a crash
// or an abort. Format (lines end in CR LF, fields separated by a tab):
//   LumoraUndo <tab> 1 <tab> yyyy-MM-ddThh:mm:ss               the version header with the job's start
//   kind <tab> source <tab> target <tab> size <tab> mtime <tab> sha256 <tab> note
//   undone <tab> yyyy-MM-ddThh:mm:ss                            appended once the job was undone
// kind is rename, move, copy, write, delete, mkdir, resize or pack; source and target are the real paths
// as bytes (need not be valid text); size and mtime (nanoseconds) describe the result; sha256 is the
// hash of a copied or written file, so an undo deletes it only while it is still what the job wrote (the
// source of a copy may be changed or gone by then, and a written file has none). note is
// "nicht rückgängig zu machen" for steps an undo cannot take back. Backslash, tab, line feed and carriage
// return in a field are written as \\, \t, \n and \r.

/// The extension of a journal, beside the log file's ".txt".
inline const QString JournalExtension = QStringLiteral(".undo");
/// The mark of a step that cannot be taken back, in the journal and in the protocol.
inline const QString NotUndoableText = QStringLiteral("nicht rückgängig zu machen");

/// Size and modification time of a file, as the journal records them.
struct TFileStamp {
    qint64 Size = -1;
    qint64 ModifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
};
/// The stamp of the regular file at `path`; nothing for anything else.
std::optional<TFileStamp> FileStampOf(const std::filesystem::path& path);
/// SHA-256 of the file's bytes; empty when it cannot be read.
QByteArray FileSha256(const std::filesystem::path& path);

/// One line of a journal.
struct TJournalEntry {
    TFileActionKind Kind = TFileActionKind::Rename;
    std::filesystem::path Source;
    std::filesystem::path Target;
    TFileStamp Result;
    QByteArray Sha256; ///< hex, copies and written files only
    bool Undoable = true;
};

/// `field` with backslash, tab, line feed and carriage return escaped.
QByteArray EscapeJournalField(const QByteArray& field);
/// The field back; nothing for an unknown escape or a raw tab or line end.
std::optional<QByteArray> UnescapeJournalField(const QByteArray& field);
/// The journal line of `entry`, with its CR LF.
QByteArray JournalLine(const TJournalEntry& entry);
/// An entry from a line without its line end; nothing when the line is not one.
std::optional<TJournalEntry> ParseJournalLine(const QByteArray& line);

/// Writes a job's journal while it runs. The file is created at the first operation (a job that changes
/// nothing leaves no journal), exclusively: an existing file of the name is never appended to.
class TUndoJournal {
public:
    TUndoJournal(std::filesystem::path file, QDateTime started);
    ~TUndoJournal();
    TUndoJournal(const TUndoJournal&) = delete;
    TUndoJournal& operator=(const TUndoJournal&) = delete;

    /// Creates the file with its header unless it is open already: what comes before the first
    /// operation. False (with a text) when it cannot be written.
    bool Ready(QString* error);
    /// Records an operation that happened. False (with a text) when the line could not be written; the
    /// journal then refuses everything after it.
    bool Add(const TFileAction& action, QString* error);
    /// Flushes the lines still waiting to the disk: the job is over. False (with a text) when that failed.
    bool Finish(QString* error);
    const std::filesystem::path& File() const { return mFile; }
    bool Failed() const { return mFailed; }

private:
    bool append(const QByteArray& line, QString* error);

    struct TImpl;
    std::filesystem::path mFile;
    QDateTime mStarted;
    std::unique_ptr<TImpl> mImpl;
    bool mFailed = false;
    /// Files this job copied or wrote anew: a picture of theirs it resized goes with them on an undo.
    std::set<std::filesystem::path> mWrittenAnew;
};

/// A journal as read back.
struct TJournal {
    QDateTime Started;
    QList<TJournalEntry> Entries;
    bool Undone = false;
    bool CutOff = false;     ///< the last line ends without a line end (a job cut short by a crash)
    int UnreadableLines = 0; ///< lines in between that are none of the journal's
};

/// Reads a journal. False (with a text) when it cannot be read or its header is not a journal's.
bool ReadJournal(const std::filesystem::path& file, TJournal* journal, QString* error);
/// Appends the "undone" line, so the journal is passed over when the newest job not undone is looked for.
bool MarkJournalUndone(const std::filesystem::path& file, const QDateTime& when, QString* error);
/// The journal of the newest job in `logFolder` that was not undone yet (by the start in its header,
/// then by the number in its name); nothing when there is none.
std::optional<std::filesystem::path> NewestJournalToUndo(const std::filesystem::path& logFolder);
