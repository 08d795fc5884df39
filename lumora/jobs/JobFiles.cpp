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

void setError(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
}

TReplace replaceRule(TExisting existing) {
    return existing == TExisting::Keep ? TReplace::Never : TReplace::Allowed;
}

} // namespace

bool PathTaken(const QString& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(NativePath(path), error));
}

struct TJobFileWriter::TImpl {
    std::optional<TFileWriter> File;
};

TJobFileWriter::TJobFileWriter() : mImpl(std::make_unique<TImpl>()) {}

TJobFileWriter::~TJobFileWriter() = default;

bool TJobFileWriter::Open(const QString& path, TExisting existing, QString* error) {
    mImpl->File.emplace(path, replaceRule(existing));
    return mImpl->File->Open(error);
}

bool TJobFileWriter::Write(const QByteArray& bytes, QString* error) {
    if (!mImpl->File) {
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
    return MakeFolderPath(NativePath(QDir::cleanPath(folder)), created, error);
}

bool MakeFolderPath(const fs::path& folder, QStringList* created, QString* error) {
    const fs::path clean = folder.lexically_normal();
    // Walk up to the first folder that exists, then create downwards, so the created ones are known.
    std::vector<fs::path> missing;
    fs::path probe = clean.has_filename() ? clean : clean.parent_path();
    std::error_code status;
    while (!probe.empty() && !fs::exists(fs::status(probe, status))) {
        missing.insert(missing.begin(), probe);
        const fs::path parent = probe.parent_path();
        if (parent == probe) {
            break;
        }
        probe = parent;
    }
    if (!probe.empty() && fs::exists(fs::status(probe, status)) &&
        !fs::is_directory(fs::status(probe, status))) {
        setError(error, FolderCreateErrorText(PathDisplayText(clean), ENOTDIR));
        return false;
    }
    for (const fs::path& path : missing) {
        std::error_code made;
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

bool MoveFileNoReplace(const fs::path& source, const fs::path& target, QString* error) {
    std::error_code status;
    const fs::file_status kind = fs::symlink_status(source, status);
    int errorNumber = 0;
    if (!fs::exists(kind)) {
        errorNumber = ENOENT;
    } else if (!fs::is_regular_file(kind)) {
        errorNumber = EISDIR; // jobs move photos, never folders or links
    } else {
        ::MoveFileNoReplace(source, target, &errorNumber);
    }
    if (errorNumber != 0) {
        setError(error,
                 QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden: %3")
                     .arg(PathDisplayText(source), PathDisplayText(target), SystemErrorText(errorNumber)));
        return false;
    }
    return true;
}
