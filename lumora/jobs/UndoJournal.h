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

// The undo journal of a rename, sort or rotate job: a text file beside the job's log file (same name,
// extension
// ".undo"), written while the job runs, so that it also holds after a crash, a kill or an abort. It is
// written ahead: a step's line goes in before the file operation, its outcome after it, so a job stopped
// at any moment leaves every operation it may have begun in its journal. Format (lines end in CR LF,
// fields separated by a tab):
//   LumoraUndo <tab> 2 <tab> yyyy-MM-ddThh:mm:ss                 the version header with the job's start
//   begin <tab> kind <tab> source <tab> target <tab> size <tab> mtime <tab> sha256 <tab> note
//                                                                before an operation
//   kind <tab> source <tab> target <tab> size <tab> mtime <tab> sha256 <tab> note
//                                                                after it happened
//   failed                                                       after it failed: nothing changed
//   undone <tab> yyyy-MM-ddThh:mm:ss                              appended once the job was undone
// kind is rename, move, copy, write, delete, mkdir, resize, pack or rotate; source and target are the real
// paths as bytes (need not be valid text). In a "begin" line size, mtime and sha256 tell what the file at the
// target will be: the source's size and time (a rename, move or copy keeps them) or the size and hash of
// the bytes to be written. After the operation they tell what it is: size and mtime (nanoseconds) of the
// result, and the hash of a copied or written file, so an undo deletes it only while it is still what the
// job wrote (the source of a copy may be changed or gone by then, and a written file has none), and of a
// turned photo, which an undo gives its bytes from before back (kept by the job in the file it wrote, named
// as source) only while it is still as turned. note is
// "nicht rückgängig zu machen" for steps an undo cannot take back. Backslash, tab, line feed and carriage
// return in a field are written as \\, \t, \n and \r. An outcome line without a "begin" line before it
// stands for itself: so wrote format 1, and so are steps of other writers recorded (a resized picture,
// a zip archive).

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

/// One step of a journal.
struct TJournalEntry {
    TFileActionKind Kind = TFileActionKind::Rename;
    std::filesystem::path Source;
    std::filesystem::path Target;
    /// What the file at Target is after the step: as found once it happened, or, for a step that was
    /// begun but never finished, what it was going to be.
    TFileStamp Result;
    QByteArray Sha256; ///< hex, copies and written files only
    bool Undoable = true;
    /// False for a step whose outcome is not in the journal (the job was killed during it): whether it
    /// happened is for the undo to find out from the files.
    bool Finished = true;
    bool operator==(const TJournalEntry&) const = default;
};

/// `field` with backslash, tab, line feed and carriage return escaped.
QByteArray EscapeJournalField(const QByteArray& field);
/// The field back; nothing for an unknown escape or a raw tab or line end.
std::optional<QByteArray> UnescapeJournalField(const QByteArray& field);
/// The journal line of `entry` (a finished step; for an unfinished one its "begin" line), with its CR LF.
QByteArray JournalLine(const TJournalEntry& entry);
/// An entry from an outcome line without its line end; nothing when the line is not one.
std::optional<TJournalEntry> ParseJournalLine(const QByteArray& line);

/// Writes a job's journal while it runs. The file is created at the first operation (a job that changes
/// nothing leaves no journal), exclusively: an existing file of the name is never appended to. Each line
/// goes to the system at once, so a killed program loses none; it reaches the disk within moments
/// (TAppendFile).
class TUndoJournal {
public:
    TUndoJournal(std::filesystem::path file, QDateTime started);
    ~TUndoJournal();
    TUndoJournal(const TUndoJournal&) = delete;
    TUndoJournal& operator=(const TUndoJournal&) = delete;

    /// Creates the file with its header unless it is open already: what comes before the first
    /// operation. False (with a text) when it cannot be written.
    bool Ready(QString* error);
    /// Records an operation about to begin. False (with a text) when the line could not be written: the
    /// operation must not happen then, and the journal refuses everything after it.
    bool Begin(const TFileAction& action, QString* error);
    /// Records an operation that happened: the one begun last, or one of another writer. False (with a
    /// text) when the line could not be written; the journal then refuses everything after it.
    bool Add(const TFileAction& action, QString* error);
    /// Records that the operation begun last did not happen.
    bool AddFailure(QString* error);
    /// Flushes the lines still waiting to the disk: the job is over. False (with a text) when that failed.
    bool Finish(QString* error);
    const std::filesystem::path& File() const { return mFile; }
    bool Failed() const { return mFailed; }
    /// True when Ready found another file under the journal's name.
    bool NameTaken() const { return mNameTaken; }
    /// True when this journal created its file.
    bool Created() const;
    /// True once an operation was recorded.
    bool HasSteps() const { return mHasSteps; }

private:
    bool append(const QByteArray& line, QString* error);
    /// The entry of `action` as it is about to begin.
    static TJournalEntry intentOf(const TFileAction& action);

    struct TImpl;
    std::filesystem::path mFile;
    QDateTime mStarted;
    std::unique_ptr<TImpl> mImpl;
    bool mFailed = false;
    bool mNameTaken = false;
    bool mHasSteps = false;
    /// Files this job copied or wrote anew: a picture of theirs it resized goes with them on an undo.
    std::set<std::filesystem::path> mWrittenAnew;
};

/// A journal as read back.
struct TJournal {
    int Version = 0;
    QDateTime Started;
    QList<TJournalEntry> Entries; ///< the steps that happened or may have, in the order they began
    bool Undone = false;
    bool CutOff = false;     ///< the last line ends without a line end (a job cut short by a crash)
    int UnreadableLines = 0; ///< lines in between that are none of the journal's
};

/// A journal from its bytes. False when its header is not a journal's (format 1 or 2).
bool ParseJournal(const QByteArray& bytes, TJournal* journal);
/// Reads a journal. False (with a text) when it cannot be read or its header is not a journal's.
bool ReadJournal(const std::filesystem::path& file, TJournal* journal, QString* error);
/// True when `journal` may be undone: a regular file (no link) directly in `logFolder`, both owned by the
/// user and writable by nobody else. A journal anywhere else could have been written by anyone, and an
/// undo moves and deletes files on its word. False with a text naming the reason.
bool CheckJournalPlace(const std::filesystem::path& journal, const std::filesystem::path& logFolder,
                       QString* error);
/// Appends the "undone" line, so the journal is passed over when the newest job not undone is looked for.
bool MarkJournalUndone(const std::filesystem::path& file, const QDateTime& when, QString* error);
/// The journal of the newest job in `logFolder` that was not undone yet (by the start in its header,
/// then by the number in its name); nothing when there is none.
std::optional<std::filesystem::path> NewestJournalToUndo(const std::filesystem::path& logFolder);
