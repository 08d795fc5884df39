// SPDX-License-Identifier: MIT
#include "lumora/jobs/JobFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns a path into the bytes the POSIX calls below take, as QFile would pass them to the system.
QByteArray nativeName(const QString& path) {
    return QFile::encodeName(path);
}

// Gives the system's text for an errno value, decoded from the locale's encoding; it is the reason
// part of every German message here.
QString reasonText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

void setError(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
}

QString writeFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Die Datei %1 konnte nicht geschrieben werden: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

QString existsFailure(const QString& path) {
    return writeFailure(path, reasonText(EEXIST));
}

} // namespace

// lstat does not follow a link, so a dangling link still counts as taken.
bool PathTaken(const QString& path) {
    struct stat info {};
    return ::lstat(nativeName(path).constData(), &info) == 0;
}

// QSaveFile writes into a temporary file, and only its commit puts the content under Path;
// Existing is kept for the second check in Commit.
struct TJobFileWriter::TImpl {
    QSaveFile File;
    QString Path;
    TExisting Existing = TExisting::Replace;
};

TJobFileWriter::TJobFileWriter() : mImpl(std::make_unique<TImpl>()) {}

// cancelWriting discards the pending content, so a writer dropped without Commit leaves no file
// under Path.
TJobFileWriter::~TJobFileWriter() {
    if (mImpl->File.isOpen()) {
        mImpl->File.cancelWriting();
    }
}

bool TJobFileWriter::Open(const QString& path, TExisting existing, QString* error) {
    mImpl->Path = path;
    mImpl->Existing = existing;
    // Keep is checked here so no temporary file is written for a name already taken; Commit checks
    // again because the name may be taken while writing.
    if (existing == TExisting::Keep && PathTaken(path)) {
        setError(error, existsFailure(path));
        return false;
    }
    mImpl->File.setFileName(path);
    if (!mImpl->File.open(QIODevice::WriteOnly)) {
        setError(error, writeFailure(path, mImpl->File.errorString()));
        return false;
    }
    return true;
}

bool TJobFileWriter::Write(const QByteArray& bytes, QString* error) {
    // A short write cancels the save file, so the later Commit fails too and a partial file never
    // appears; a Write before a successful Open fails the same way.
    if (!mImpl->File.isOpen() || mImpl->File.write(bytes) != bytes.size()) {
        setError(error, writeFailure(mImpl->Path, mImpl->File.errorString()));
        mImpl->File.cancelWriting();
        return false;
    }
    return true;
}

bool TJobFileWriter::Commit(QString* error) {
    if (!mImpl->File.isOpen()) {
        // Commit without an open file (Open failed or was never called) reports a bad file
        // descriptor.
        setError(error, writeFailure(mImpl->Path, reasonText(EBADF)));
        return false;
    }
    if (mImpl->Existing == TExisting::Keep && PathTaken(mImpl->Path)) {
        // After cancelWriting, commit only closes the device and drops the temporary file, so its
        // false result is expected and ignored.
        mImpl->File.cancelWriting();
        mImpl->File.commit();
        setError(error, existsFailure(mImpl->Path));
        return false;
    }
    if (!mImpl->File.commit()) {
        setError(error, writeFailure(mImpl->Path, mImpl->File.errorString()));
        return false;
    }
    return true;
}

bool WriteJobFile(const QString& path, const QByteArray& bytes, TExisting existing, QString* error) {
    TJobFileWriter writer;
    // The chain stops at the first step that fails, and that step's message stays in error; the
    // writer's destructor then discards the temporary file.
    return writer.Open(path, existing, error) && writer.Write(bytes, error) && writer.Commit(error);
}

bool MakeFolderPath(const QString& folder, QStringList* created, QString* error) {
    const QString clean = QDir::cleanPath(folder);
    // Walk up to the first folder that exists, then create downwards, so the created ones are known.
    QStringList missing;
    QString probe = clean;
    // Example: for /a/b/c with only /a present, missing becomes /a/b then /a/b/c and probe ends at
    // /a; at the root, path() returns the path itself, which ends the walk.
    while (!probe.isEmpty() && !QFileInfo(probe).exists()) {
        missing.prepend(probe);
        const QString parent = QFileInfo(probe).path();
        if (parent == probe) {
            break;
        }
        probe = parent;
    }
    // The nearest existing entry must be a folder, otherwise mkdir below it could not succeed.
    if (!probe.isEmpty() && QFileInfo(probe).exists() && !QFileInfo(probe).isDir()) {
        setError(error, QStringLiteral("Der Ordner %1 konnte nicht angelegt werden: %2")
                            .arg(QDir::toNativeSeparators(clean), reasonText(ENOTDIR)));
        return false;
    }
    for (const QString& path : std::as_const(missing)) {
        // EEXIST is accepted so a folder made meanwhile by another process does not fail the call.
        if (::mkdir(nativeName(path).constData(), 0777) != 0 && errno != EEXIST) {
            setError(error, QStringLiteral("Der Ordner %1 konnte nicht angelegt werden: %2")
                                .arg(QDir::toNativeSeparators(path), reasonText(errno)));
            return false;
        }
        if (created != nullptr) {
            created->append(path);
        }
    }
    return true;
}

bool MoveFileNoReplace(const QString& source, const QString& target, QString* error) {
    const QByteArray from = nativeName(source);
    const QByteArray to = nativeName(target);
    const auto failure = [&](int errorNumber) {
        setError(error, QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden: %3")
                            .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                 reasonText(errorNumber)));
        return false;
    };
    struct stat info {};
    // lstat, not stat, so a link is judged as itself; anything but a regular file is refused with
    // EISDIR.
    if (::lstat(from.constData(), &info) != 0) {
        return failure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return failure(EISDIR);
    }
    // rename(2) would replace a file at the target; RENAME_NOREPLACE makes the check and the move one step.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    const int renameError = errno;
    // These errors mean the file system lacks RENAME_NOREPLACE, not that the target exists; the
    // hard link then does the no-replace check.
    if (renameError == EINVAL || renameError == ENOSYS || renameError == ENOTSUP) {
        // A file system without RENAME_NOREPLACE: a hard link fails when the target exists, just as well.
        if (::link(from.constData(), to.constData()) != 0) {
            return failure(errno);
        }
        // If the source cannot be unlinked, the new link is removed, so the file stays only under
        // its old name.
        if (::unlink(from.constData()) != 0) {
            const int unlinkError = errno;
            ::unlink(to.constData());
            return failure(unlinkError);
        }
        return true;
    }
    if (renameError != EXDEV) {
        return failure(renameError);
    }
    // Another file system: copy into a new file of the target's name, then remove the source.
    if (PathTaken(target)) {
        return failure(EEXIST);
    }
    // The target was checked before reading so nothing is copied for a taken name; the writer's
    // Keep checks again at Open and Commit.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return failure(EACCES);
    }
    TJobFileWriter writer;
    QString writeError;
    bool copied = writer.Open(target, TExisting::Keep, &writeError);
    while (copied && !in.atEnd()) {
        // Reads 1 MiB (1 << 20 bytes) at a time; an empty chunk with an error ends the copy as
        // failed, while the end of the file ends the loop through atEnd.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            copied = false;
            writeError = in.errorString();
            break;
        }
        copied = writer.Write(chunk, &writeError);
    }
    copied = copied && writer.Commit(&writeError);
    if (!copied) {
        setError(error, writeError);
        return false;
    }
    // Keep the file's times, as a move on one file system does.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    ::utimensat(AT_FDCWD, to.constData(), times, 0);
    // The copy is complete here; if the source cannot be removed, the copy is deleted so the photo
    // does not end up in both places.
    if (::unlink(from.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.constData());
        return failure(unlinkError);
    }
    return true;
}
