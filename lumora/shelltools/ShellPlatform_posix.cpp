// SPDX-License-Identifier: MIT
#include "lumora/shelltools/ShellPlatform.h"
#include "support/ErrorReport.h"
#include "support/eFileTools.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

QString ExecutableName(const QString& baseName) {
    return baseName;
}

QString ProgramFileFilter() {
    // Programs are files with the execute permission, which no name pattern can tell.
    return QStringLiteral("Alle Dateien (*)");
}

QString ProgramsFolder() {
    return QStringLiteral("/usr/bin");
}

bool UserTempFolder(QString* folder, QString* error) {
    // XDG_RUNTIME_DIR, or a folder Qt creates for this user alone; checked again here, since the list
    // written there is read by another program.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    struct stat info {};
    if (runtime.isEmpty() || lstat(QFile::encodeName(runtime).constData(), &info) != 0 ||
        !S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return ReportFailure(error,
                             QStringLiteral("Es gibt keinen eigenen temporären Ordner, in den die Liste der "
                                            "Bilder geschrieben werden könnte."));
    }
    *folder = AddBackslash(QDir::toNativeSeparators(runtime));
    return true;
}

bool NetworkDriveDialogsAvailable() {
    // Network shares are mounted by the desktop's file manager or fstab; there is no system dialog to offer.
    return false;
}

void ShowNetworkDriveDialog(TNetworkDriveDialog, WId) {}
