// SPDX-License-Identifier: MIT
#include "support/eFileTools.h"

#include "support/SystemPlatform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace {

QChar separator() {
    return QDir::separator();
}

/// The even local second at or before an instant, as a local clock reading.
TFileClock evenSecondClock(const QDateTime& written) {
    const QTime time = written.time();
    const QDateTime even = written.addMSecs(-(time.msec() + (time.second() % 2) * 1000));
    const QDate date = even.date();
    const QTime clock = even.time();
    return {even.toSecsSinceEpoch(),
            {date.year(), date.month(), date.day(), clock.hour(), clock.minute(), clock.second()}};
}

/// The file date as Qt computes it: for paths Qt's own file engines serve (resources), paths the system
/// cannot take and instants the system cannot convert.
std::optional<TFileClock> fileClockByQt(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return std::nullopt;
    }
    const QDateTime written = info.lastModified(); // local time
    if (!written.isValid()) {
        return std::nullopt;
    }
    return evenSecondClock(written);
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

std::optional<TFileClock> GetFileClock(const QString& path,
                                       std::optional<std::chrono::system_clock::time_point> written) {
    // The FAT date format keeps two-second steps; rows, names and reports built from this value rely on it.
    // The step is taken on the instant (whole seconds, then back to an even local second), which keeps it
    // unambiguous around daylight-saving changes. A folder read-in asks this for every file, and Qt's
    // time-zone conversion reads the zone file again each time, so the system converts here.
    if (path.isEmpty() || path.startsWith(u':') || path.contains(QChar(u'\0'))) {
        return fileClockByQt(path);
    }
    if (!written) {
        written = platformLastWriteTime(path);
        if (!written) {
            return std::nullopt;
        }
    }
    const auto sinceEpoch = written->time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    if (seconds.count() == 0 && sinceEpoch - seconds < std::chrono::milliseconds(1)) {
        return std::nullopt; // QFileInfo reports a modification time of 0 ms as unknown
    }
    qint64 instant = seconds.count();
    std::optional<TLocalClock> local = platformLocalClock(instant);
    if (local && local->Second % 2 != 0) {
        local = platformLocalClock(--instant);
    }
    // QDate has no year 0 and QTime no leap second: such readings are left to Qt.
    if (!local || local->Year < 1 || local->Year > 9999 || local->Second > 59) {
        return fileClockByQt(path);
    }
    return TFileClock{instant, *local};
}

QDateTime GetFileDateTime(const QString& path) {
    const std::optional<TFileClock> clock = GetFileClock(path);
    if (!clock) {
        return {};
    }
    const QDateTime result = QDateTime::fromSecsSinceEpoch(clock->Instant);
    // Qt reads the time zone on its own; should it see the second differently from the system, Qt's local
    // second decides, so that the date and the time it shows keep the even-second rule.
    if (result.time().second() % 2 != 0) {
        const std::optional<TFileClock> byQt = fileClockByQt(path);
        return byQt ? QDateTime::fromSecsSinceEpoch(byQt->Instant) : QDateTime();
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
