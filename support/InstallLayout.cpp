// SPDX-License-Identifier: MIT
#include "support/InstallLayout.h"

#include <QDir>
#include <QFileInfo>

QString FindRuntimeFile(const QString& programFolder, const QString& relative) {
    const QDir folder(programFolder);
    // cleanPath folds "." and ".." parts; with programFolder "/opt/x/bin" and relative
    // "help/110.html" this gives "/opt/x/bin/help/110.html".
    const QString beside = QDir::cleanPath(folder.filePath(relative));
    if (QFileInfo::exists(beside)) {
        return QDir::toNativeSeparators(beside);
    }
    // For the same example this is "/opt/x/bin/../share/lumora/help/110.html", cleaned to
    // "/opt/x/share/lumora/help/110.html".
    const QString installed = QDir::cleanPath(folder.filePath(
        QStringLiteral("../") + QLatin1String(kInstalledDataFolder) + QLatin1Char('/') + relative));
    if (QFileInfo::exists(installed)) {
        return QDir::toNativeSeparators(installed);
    }
    // Neither place exists, so the path beside the program is returned, built the same way as in
    // the first check.
    return QDir::toNativeSeparators(beside);
}

QString PackageManagerUpdateText() {
    return QStringLiteral(
        "LUMORA wurde über die Paketverwaltung des Systems installiert; sein Programmordner gehört ihr.\n\n"
        "Updates kommen daher über die Paketverwaltung (zum Beispiel \"sudo apt update\" und "
        "\"sudo apt upgrade\" oder die Anwendung für Software-Aktualisierungen).\n"
        "Das Online-Update installiert hier nichts.");
}

// Only the folder is filled in; the text does not tell which of the two causes applies.
QString ReadOnlyProgramFolderText(const QString& programFolder) {
    return QStringLiteral("In den Programmordner %1 darf das Online-Update nicht schreiben (schreibgeschützt "
                          "oder ohne Schreibrecht für Sie).\n\n"
                          "Das Online-Update installiert hier nichts.")
        .arg(QDir::toNativeSeparators(programFolder));
}
