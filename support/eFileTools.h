// SPDX-License-Identifier: MIT
#pragma once

#include "support/SystemPlatform.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

// Stateless path, name and file helpers. Paths use the native separator (QDir::separator()); no helper
// treats any other character as a separator. Every helper returns a new text and reports failure in its
// result (empty text, false, invalid date), never by a message or an exception.

/// The text after the last separator; the whole path when it holds none; empty for a path ending in one.
QString GetFileNamePart(const QString& path);
/// The text up to and including the last separator; empty when the path holds none.
QString GetFolderPart(const QString& path);
/// The text after the last dot anywhere in the path (folders included), lower-cased; the whole path
/// lower-cased when it holds no dot.
QString GetExtensionLower(const QString& path);
/// The file name before its FIRST dot, lower-cased; empty for a name without a dot or starting with one.
QString GetBaseNameLower(const QString& path);
/// The path with one trailing separator; an empty path stays empty.
QString AddBackslash(const QString& path);
/// `name` + "." + `extension` when the name holds no dot anywhere, else `name` unchanged.
QString AddDefaultExtension(const QString& name, const QString& extension);
/// False when the name holds a double quote, '<', '>', a backslash, '|' or the native separator.
/// An empty name is valid; callers trim first.
bool IsValidFileName(const QString& name);
/// Last write time of an existing file in local time, rounded down to even seconds as the FAT format
/// stores it. Invalid for a missing path or a folder.
QDateTime GetFileDateTime(const QString& path);

/// The file date of GetFileDateTime as the instant it stands for and that instant's local clock reading.
struct TFileClock {
    qint64 Instant = 0; ///< seconds since the epoch, an even local second
    TLocalClock Local;
};
/// The file date of GetFileDateTime, computed from a last write time the caller already knows (`written`;
/// looked up when empty), without a time-zone conversion by Qt. Empty where GetFileDateTime is invalid.
/// Reads the zone as of the last platformReloadTimeZone.
std::optional<TFileClock> GetFileClock(const QString& path,
                                       std::optional<std::chrono::system_clock::time_point> written = {});
/// True exactly when the path names an existing folder.
bool FolderExists(const QString& path);
/// Login name of the user who runs the program; empty on failure.
QString GetCurrentUserName();
/// Network name of the computer; empty on failure.
QString GetLocalComputerName();

/// The user's temporary folder. Create, call, free.
class TDirInfo {
public:
    /// The temporary folder with a trailing separator.
    QString GetTempDir() const;
};
