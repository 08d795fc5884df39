// SPDX-License-Identifier: MIT
#include "support/InstallLayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <unistd.h>

namespace {

/// The effective user's right to create and replace files in `folder`; a read-only file system answers
/// no even for the superuser.
bool isWritableFolder(const QString& folder) {
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

/// /usr and everything below it belongs to the distribution; /usr/local is left to the administrator.
bool isDistributionTree(const QString& canonicalFolder) {
    const auto inside = [&](const QString& root) {
        return canonicalFolder == root || canonicalFolder.startsWith(root + QLatin1Char('/'));
    };
    return inside(QStringLiteral("/usr")) && !inside(QStringLiteral("/usr/local"));
}

} // namespace

bool UpdatesComeFromPackageManager(const QString& programFolder) {
    // /bin and /sbin lead into /usr/bin on a merged /usr; the real place decides.
    const QString canonical = QFileInfo(QDir::cleanPath(programFolder)).canonicalFilePath();
    return !canonical.isEmpty() && isDistributionTree(canonical);
}

bool ProgramFolderWritable(const QString& programFolder) {
    return isWritableFolder(QDir::cleanPath(programFolder));
}
