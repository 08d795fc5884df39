// SPDX-License-Identifier: MIT
#include "support/eFileTools.h"

#include "support/SystemPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <ctime>
#include <sys/stat.h>

namespace {

QChar separator() {
    return QDir::separator();
}

QDateTime fileDateTimeByQt(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return {};
    }
    const QDateTime written = info.lastModified(); // local time
    if (!written.isValid()) {
        return {};
    }
    const QTime time = written.time();
    return written.addMSecs(-(time.msec() + (time.second() % 2) * 1000));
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
    if (path.isEmpty() || path.endsWith(separator())) {
        return path;
    }
    return path + separator();
}

QString AddDefaultExtension(const QString& name, const QString& extension) {
    return name.contains(u'.') ? name : name + u'.' + extension;
}

bool IsValidFileName(const QString& name) {
    // The backslash stays refused on every system so that names remain valid on Windows too; the native
    // separator is refused as well because a name holding it would land in another folder.
    for (const QChar c : name) {
        if (c == u'"' || c == u'<' || c == u'>' || c == u'\\' || c == u'|' || c == separator()) {
            return false;
        }
    }
    return true;
}

QDateTime GetFileDateTime(const QString& path) {
    // The FAT date format keeps two-second steps; rows, names and reports built from this value rely on it.
    // The step is taken on the instant (whole seconds, then back to an even local second), which keeps it
    // unambiguous around daylight-saving changes. A folder read-in asks this for every file, so the local
    // time is converted once: stat, localtime_r for the parity, one conversion by Qt for the result.
    // Paths Qt's own file engines serve (resources) and paths stat cannot take go through QFileInfo.
    if (path.isEmpty() || path.startsWith(u':') || path.contains(QChar(u'\0'))) {
        return fileDateTimeByQt(path);
    }
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return {};
    }
    const std::time_t seconds = status.st_mtim.tv_sec;
    if (seconds == 0 && status.st_mtim.tv_nsec < 1'000'000) {
        return {}; // QFileInfo reports a modification time of 0 ms as unknown
    }
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return fileDateTimeByQt(path);
    }
    const int odd = local.tm_sec % 2;
    const QDateTime result = QDateTime::fromSecsSinceEpoch(seconds - odd);
    // Qt reads the time zone again for its conversion; should it differ from what localtime_r saw, Qt's
    // local second decides, as it did when the whole computation went through Qt.
    if (result.time().second() % 2 != 0) {
        return QDateTime::fromSecsSinceEpoch(seconds - (1 - odd));
    }
    return result;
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
