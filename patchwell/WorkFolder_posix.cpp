// SPDX-License-Identifier: MIT
#include "patchwell/WorkFolder.h"
#include "support/SystemErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateMode = 0700;

bool fail(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

QString withReason(const QString& text, int errorNumber) {
    return text + QStringLiteral(": ") + SystemErrorText(errorNumber);
}

/// Creates one folder privately, or accepts an existing real folder of ours.
bool ensurePrivateFolder(const QByteArray& path, const QString& shown, QString* error) {
    // The mode is only applied when mkdir creates the folder; EEXIST is accepted, and lstat below
    // decides whether an existing entry is usable.
    if (::mkdir(path.constData(), kPrivateMode) != 0 && errno != EEXIST) {
        return fail(error, withReason(QStringLiteral("Der Ordner %1 konnte nicht angelegt werden").arg(shown),
                                      errno));
    }
    struct stat status {};
    // lstat, not stat, so a symbolic link to a folder is seen as a link and fails the S_ISDIR
    // test.
    if (::lstat(path.constData(), &status) != 0) {
        return fail(error,
                    withReason(QStringLiteral("Der Ordner %1 ist nicht zugänglich").arg(shown), errno));
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid()) {
        return fail(error, QStringLiteral("%1 ist kein eigener Ordner des Benutzers.").arg(shown));
    }
    // The mask 07777 includes the setuid, setgid and sticky bits. For example, 0755 or 01700 is
    // changed to 0700, while 0700 skips the chmod.
    if ((status.st_mode & 07777) != kPrivateMode && ::chmod(path.constData(), kPrivateMode) != 0) {
        return fail(
            error, withReason(QStringLiteral("Der Ordner %1 kann nicht geschützt werden").arg(shown), errno));
    }
    return true;
}

} // namespace

bool PreparePrivateFolder(const QString& folder, QString* error) {
    const QString clean = QDir::cleanPath(folder);
    const QString parent = QFileInfo(clean).path();
    // Only the last folder is created privately; mkpath makes the parents with default
    // permissions.
    if (!QDir().mkpath(parent)) {
        return fail(error, QStringLiteral("Der Ordner %1 konnte nicht angelegt werden.").arg(parent));
    }
    const QByteArray path = QFile::encodeName(clean);
    if (!ensurePrivateFolder(path, clean, error)) {
        return false;
    }
    std::error_code code;
    // Iteration stops at the first error from the constructor, increment or remove_all. That error
    // is reported below, and entries already removed stay removed.
    for (std::filesystem::directory_iterator it(path.constData(), code), end; !code && it != end;
         it.increment(code)) {
        // remove_all removes a symbolic link itself, never what it points to.
        std::filesystem::remove_all(it->path(), code);
        if (code) {
            break;
        }
    }
    if (code) {
        return fail(error, withReason(QStringLiteral("Der Ordner %1 konnte nicht geleert werden").arg(clean),
                                      code.value()));
    }
    return true;
}

bool CreatePrivateSubfolder(const QString& root, const QString& relative, QString* error) {
    QString current = QDir::cleanPath(root);
    // SkipEmptyParts turns "a//b/" into "a" and "b". Each prefix is checked on its own, so a
    // linked or foreign segment ends the walk.
    const QStringList segments = relative.split(u'/', Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        current += u'/' + segment;
        if (!ensurePrivateFolder(QFile::encodeName(current), current, error)) {
            return false;
        }
    }
    return true;
}

void RemoveWorkFolder(const QString& folder) {
    std::error_code ignored;
    // Failures are ignored, and a folder that does not exist is not an error.
    std::filesystem::remove_all(QFile::encodeName(QDir::cleanPath(folder)).toStdString(), ignored);
}

bool SetFileMode(const QString& path, unsigned mode, QString* error) {
    if (::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) != 0) {
        return fail(
            error,
            withReason(QStringLiteral("Die Rechte von %1 konnten nicht gesetzt werden").arg(path), errno));
    }
    return true;
}

int ExistingFileMode(const QString& path) {
    struct stat status {};
    // stat follows links, so a link to a regular file reports the target's bits. A folder or any
    // other non-regular entry gives -1.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return -1;
    }
    return static_cast<int>(status.st_mode & 07777);
}
