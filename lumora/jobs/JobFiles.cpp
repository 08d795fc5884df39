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

QString folderFailure(const QString& folder, int errorNumber) {
    return QStringLiteral("Der Ordner %1 konnte nicht angelegt werden: %2")
        .arg(QDir::toNativeSeparators(folder), SystemErrorText(errorNumber));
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

bool MakeFolderPath(const QString& folder, QStringList* created, QString* error) {
    const QString clean = QDir::cleanPath(folder);
    // Walk up to the first folder that exists, then create downwards, so the created ones are known.
    QStringList missing;
    QString probe = clean;
    std::error_code status;
    while (!probe.isEmpty() && !fs::exists(fs::status(NativePath(probe), status))) {
        missing.prepend(probe);
        const QString parent = QFileInfo(probe).path();
        if (parent == probe) {
            break;
        }
        probe = parent;
    }
    if (!probe.isEmpty() && fs::exists(fs::status(NativePath(probe), status)) &&
        !fs::is_directory(fs::status(NativePath(probe), status))) {
        setError(error, folderFailure(clean, ENOTDIR));
        return false;
    }
    for (const QString& path : std::as_const(missing)) {
        std::error_code made;
        if (!fs::create_directory(NativePath(path), made) && made) {
            setError(error, folderFailure(path, made.value()));
            return false;
        }
        if (created != nullptr) {
            created->append(path);
        }
    }
    return true;
}

bool MoveFileNoReplace(const QString& source, const QString& target, QString* error) {
    const fs::path from = NativePath(source);
    std::error_code status;
    const fs::file_status kind = fs::symlink_status(from, status);
    int errorNumber = 0;
    if (!fs::exists(kind)) {
        errorNumber = ENOENT;
    } else if (!fs::is_regular_file(kind)) {
        errorNumber = EISDIR; // jobs move photos, never folders or links
    } else {
        ::MoveFileNoReplace(from, NativePath(target), &errorNumber);
    }
    if (errorNumber != 0) {
        setError(error, QStringLiteral("Die Datei %1 konnte nicht nach %2 verschoben werden: %3")
                            .arg(QDir::toNativeSeparators(source), QDir::toNativeSeparators(target),
                                 SystemErrorText(errorNumber)));
        return false;
    }
    return true;
}
