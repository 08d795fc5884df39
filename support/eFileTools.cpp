// SPDX-License-Identifier: MIT
#include "support/eFileTools.h"

#include "support/SystemPlatform.h"

#include <QDir>
#include <QFileInfo>
#include <QSysInfo>

namespace {

QChar separator() {
    return QDir::separator();
}

} // namespace

QString GetFileNamePart(const QString& path) {
    return path.mid(path.lastIndexOf(separator()) + 1);
}

QString GetFolderPart(const QString& path) {
    return path.left(path.lastIndexOf(separator()) + 1);
}

QString GetExtensionLower(const QString& path) {
    return path.mid(path.lastIndexOf(u'.') + 1).toLower();
}

QString GetBaseNameLower(const QString& path) {
    const QString name = GetFileNamePart(path);
    const qsizetype dot = name.indexOf(u'.');
    return dot < 0 ? QString() : name.left(dot).toLower();
}

QString AddBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(separator()))
        return path;
    return path + separator();
}

QString AddDefaultExtension(const QString& name, const QString& extension) {
    return name.contains(u'.') ? name : name + u'.' + extension;
}

bool IsValidFileName(const QString& name) {
    // The backslash stays refused on every system so that names remain valid on Windows too; the native
    // separator is refused as well because a name holding it would land in another folder.
    for (const QChar c : name) {
        if (c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'|' || c == separator())
            return false;
    }
    return true;
}

QDateTime GetFileDateTime(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
        return {};
    const QDateTime written = info.lastModified(); // local time
    if (!written.isValid())
        return {};
    // The FAT date format keeps two-second steps; rows, names and reports built from this value rely on it.
    // Subtracting keeps the instant unambiguous around daylight-saving changes.
    const QTime time = written.time();
    return written.addMSecs(-(time.msec() + (time.second() % 2) * 1000));
}

bool FolderExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString GetCurrentUserName() {
    return platformUserName();
}

QString GetLocalComputerName() {
    return QSysInfo::machineHostName();
}

QString TDirInfo::GetTempDir() const {
    return AddBackslash(QDir::toNativeSeparators(QDir::tempPath()));
}
