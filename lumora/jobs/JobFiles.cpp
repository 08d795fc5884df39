// SPDX-License-Identifier: MIT
#include "lumora/jobs/JobFiles.h"

#include "support/FileWriter.h"
#include "support/SafeFile.h"
#include "support/SystemErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A null pointer means the caller wants no text.
void setError(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
}

// Replace falls out of the switch to Allowed. ReplaceNoFollow maps to AllowedNoFollow, and Keep
// maps to Never.
TReplace replaceRule(TExisting existing) {
    switch (existing) {
    case TExisting::Replace:
        break;
    case TExisting::ReplaceNoFollow:
        return TReplace::AllowedNoFollow;
    case TExisting::Keep:
        return TReplace::Never;
    }
    return TReplace::Allowed;
}

// False also when the status cannot be read.
bool isLink(const fs::path& path) {
    std::error_code status;
    return fs::is_symlink(fs::symlink_status(path, status));
}

} // namespace

// Any entry counts, also a link to nothing, since the link itself is not followed.
bool PathTaken(const QString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(NativePath(path), error));
}

// The optional stays empty until Open, which lets Write and Commit see that no file was opened.
struct TJobFileWriter::TImpl {
    std::optional<TFileWriter> File;
};

TJobFileWriter::TJobFileWriter() : mImpl(std::make_unique<TImpl>()) {}

TJobFileWriter::~TJobFileWriter() = default;

bool TJobFileWriter::Open(const QString& path, TExisting existing, QString* error) {
    // emplace destroys any writer from an earlier Open before building the new one, so the object
    // holds at most one file.
    mImpl->File.emplace(path, replaceRule(existing));
    return mImpl->File->Open(error);
}

bool TJobFileWriter::Write(const QByteArray& bytes, QString* error) {
    if (!mImpl->File) {
        // Before Open there is no file: the text is built from EBADF with no path.
        setError(error, FileWriteErrorText(QString(), EBADF));
        return false;
    }
    return mImpl->File->Write(bytes, error);
}

bool TJobFileWriter::Commit(QString* error) {
    if (!mImpl->File) {
        setError(error, FileWriteErrorText(QString(), EBADF));
        return false;
    }
    return mImpl->File->Commit(error);
}

bool WriteJobFile(const QString& path, const QByteArray& bytes, TExisting existing, QString* error) {
    return WriteWholeFile(path, bytes, error, replaceRule(existing));
}

bool WriteJobFile(const fs::path& path, const QByteArray& bytes, TExisting existing, QString* error) {
    return WriteWholeFile(path, bytes, error, replaceRule(existing));
}

bool MakeFolderPath(const QString& folder, QStringList* created, QString* error) {
    // The path is cleaned with QDir before conversion, dropping repeated separators and "." and
    // ".." parts.
    return MakeFolderPath(NativePath(QDir::cleanPath(folder)), created, error);
}

// Example: for "A/B/C/" with only A present, the trailing separator leaves no file name, so
// probing starts at A/B/C. missing becomes A/B, A/B/C, and both are created in that order and
// appended to created.
bool MakeFolderPath(const fs::path& folder, QStringList* created, QString* error) {
    const fs::path clean = folder.lexically_normal();
    // Walk up to the first folder that exists, then create downwards, so the created ones are known.
    std::vector<fs::path> missing;
    fs::path probe = clean.has_filename() ? clean : clean.parent_path();
    std::error_code status;
    // status follows links, so a link to a folder counts as an existing folder to build on.
    while (!probe.empty() && !fs::exists(fs::status(probe, status))) {
        missing.insert(missing.begin(), probe);
        const fs::path parent = probe.parent_path();
        // A root is its own parent, which ends the walk even when the root itself is missing.
        if (parent == probe) {
            break;
        }
        probe = parent;
    }
    // probe is now the nearest path that exists; a file there means no folder can be made below
    // it.
    if (!probe.empty() && fs::exists(fs::status(probe, status)) &&
        !fs::is_directory(fs::status(probe, status))) {
        setError(error, FolderCreateErrorText(PathDisplayText(clean), ENOTDIR));
        return false;
    }
    for (const fs::path& path : missing) {
        std::error_code made;
        // create_directory gives false without an error when the folder appeared meanwhile. That
        // is no failure, and the folder is still listed as created.
        if (!fs::create_directory(path, made) && made) {
            setError(error, FolderCreateErrorText(PathDisplayText(path), made.value()));
            return false;
        }
        if (created != nullptr) {
            created->append(PathDisplayText(path));
        }
    }
    return true;
}

bool MoveFileNoReplace(const QString& source, const QString& target, QString* error) {
    return MoveFileNoReplace(NativePath(source), NativePath(target), error);
}

// Example: base /p and folder /p/x/y give below x/y, so /p/x and then /p/x/y are checked. The
// first missing part ends the check with true, since nothing below it can exist. base itself is
// never checked. A folder outside base, or one that cannot be made relative to it, gives EINVAL.
bool RealFoldersBelow(const fs::path& base, const fs::path& folder, QString* error) {
    const fs::path below = folder.lexically_normal().lexically_relative(base.lexically_normal());
    if (below.empty() || *below.begin() == "..") {
        setError(error, FolderCreateErrorText(PathDisplayText(folder), EINVAL));
        return false;
    }
    fs::path path = base;
    for (const fs::path& part : below) {
        // A folder equal to base gives ".", which is skipped, so the check passes.
        if (part == ".") {
            continue;
        }
        path /= part;
        std::error_code status;
        const fs::file_status kind = fs::symlink_status(path, status);
        if (!fs::exists(kind)) {
            return true;
        }
        if (fs::is_symlink(kind)) {
            setError(error, QStringLiteral("Der Ordner \"%1\" ist eine symbolische Verknüpfung, der nicht "
                                           "gefolgt wird.")
                                .arg(PathDisplayText(path)));
            return false;
        }
        if (!fs::is_directory(kind)) {
            setError(error, FolderCreateErrorText(PathDisplayText(path), ENOTDIR));
            return false;
        }
    }
    return true;
}

// The source is checked without following links, and each refusal gets its own number: ENOENT when
// missing, ELOOP for a link, EISDIR for a folder or other non-regular file. Only a regular file
// reaches the move, whose own error number then decides.
bool MoveFileNoReplace(const fs::path& source, const fs::path& target, QString* error) {
    std::error_code status;
    const fs::file_status kind = fs::symlink_status(source, status);
    int errorNumber = 0;
    if (!fs::exists(kind)) {
        errorNumber = ENOENT;
    } else if (fs::is_symlink(kind)) {
        errorNumber = ELOOP; // jobs move photos, never links
    } else if (!fs::is_regular_file(kind)) {
        errorNumber = EISDIR;
    } else if (!::MoveFileNoReplace(source, target, &errorNumber) && errorNumber == EEXIST &&
               isLink(target)) {
        errorNumber = ELOOP; // say that a link is in the way, not a file
    }
    // Every refusal ends in the same message, naming both paths and the system text of the error.
    if (errorNumber != 0) {
        setError(error,
                 QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden: %3")
                     .arg(PathDisplayText(source), PathDisplayText(target), SystemErrorText(errorNumber)));
        return false;
    }
    return true;
}

bool CopyJobFile(const fs::path& source, const fs::path& target, TExisting existing, QString* error) {
    int errorNumber = 0;
    // The copy's error number goes into a text naming both paths.
    if (!CopyFileSafely(source, target, replaceRule(existing), &errorNumber)) {
        setError(error, FileCopyErrorText(PathDisplayText(source), PathDisplayText(target), errorNumber));
        return false;
    }
    return true;
}

bool DeleteJobFile(const fs::path& file, QString* error) {
    std::error_code status;
    int errorNumber = 0;
    // Only a regular file is removed. Anything else, a link included, is reported as ENOENT and
    // left untouched.
    if (!fs::is_regular_file(fs::symlink_status(file, status))) {
        errorNumber = ENOENT;
    } else if (std::error_code removed; !fs::remove(file, removed)) {
        // remove returning false without an error means the file was already gone, again reported
        // as ENOENT.
        errorNumber = removed ? removed.value() : ENOENT;
    }
    if (errorNumber != 0) {
        setError(error, QStringLiteral("Die Datei %1 konnte nicht gelöscht werden: %2")
                            .arg(PathDisplayText(file), SystemErrorText(errorNumber)));
        return false;
    }
    return true;
}
