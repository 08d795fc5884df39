// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

// The one place where jobs touch files: writing a job file completely or not at all, creating folders and
// moving a file without ever replacing another. The sorter, the reports, the log files, the rename job and
// an undo all go through here, so each rule is kept once.

/// What a write does when a file of the target's name already exists.
enum class TExisting {
    Replace,         ///< the new content replaces it (only once it is completely written); a link there is
                     ///< written through (the program's own files in the data folder)
    ReplaceNoFollow, ///< a regular file is replaced as with Replace; a link there is an error, neither
                     ///< followed nor replaced (files written into photo and target folders)
    Keep             ///< the write fails and whatever has that name (file or link) stays as it was
};

/// Writes `bytes` as the whole file `path`: completely or not at all. False with a German text naming
/// the file and the system's reason.
bool WriteJobFile(const QString& path, const QByteArray& bytes, TExisting existing, QString* error);
/// The same for a file in a folder found on disk, whose names need not be valid text.
bool WriteJobFile(const std::filesystem::path& path, const QByteArray& bytes, TExisting existing,
                  QString* error);

/// A file written piece by piece (a combined report of many images) that appears under its name only on
/// Commit, completely; dropped without Commit, it leaves nothing behind.
class TJobFileWriter {
public:
    TJobFileWriter();
    ~TJobFileWriter();
    TJobFileWriter(const TJobFileWriter&) = delete;
    TJobFileWriter& operator=(const TJobFileWriter&) = delete;

    bool Open(const QString& path, TExisting existing, QString* error);
    bool Write(const QByteArray& bytes, QString* error);
    bool Commit(QString* error);

private:
    struct TImpl;
    std::unique_ptr<TImpl> mImpl;
};

/// Creates `folder` with every missing folder above it. The folders it created, outermost first, are
/// appended to `created` (may be nullptr). True when the folder exists afterwards.
bool MakeFolderPath(const QString& folder, QStringList* created, QString* error);
/// The same for a folder found on disk, whose names need not be valid text; `created` gets their display
/// texts.
bool MakeFolderPath(const std::filesystem::path& folder, QStringList* created, QString* error);

/// Checks the folders a job moves files into below `base`: each folder of `folder` below `base` that
/// exists must be a real folder, never a symbolic link (that could lead the files anywhere) nor a file.
/// Missing ones are fine (they are created as real folders). False with a German text naming the folder.
bool RealFoldersBelow(const std::filesystem::path& base, const std::filesystem::path& folder, QString* error);

/// Moves the file `source` to `target` (also across file systems) and never replaces an existing file:
/// when `target` exists, nothing moves and the result is false. A link as source is refused as well:
/// jobs move photos, never links.
bool MoveFileNoReplace(const QString& source, const QString& target, QString* error);
/// The same for files found on disk, whose names need not be valid text.
bool MoveFileNoReplace(const std::filesystem::path& source, const std::filesystem::path& target,
                       QString* error);

/// Copies the file `source` to `target`. An existing target is replaced (`Replace`) only by the complete
/// copy, or left alone (`Keep`, the copy fails). A copy onto the source itself, under any name, fails and
/// leaves it untouched.
bool CopyJobFile(const std::filesystem::path& source, const std::filesystem::path& target, TExisting existing,
                 QString* error);

/// Deletes the regular file `file` (never a folder or what a link points to).
bool DeleteJobFile(const std::filesystem::path& file, QString* error);

/// True when something (a file, folder or link, even a dangling one) stands at `path`.
bool PathTaken(const QString& path);
