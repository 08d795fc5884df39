// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QFileDevice;

/// German text for a system error number (errno), for messages the user reads. The errors that file
/// operations really give (full disk, no access, read-only medium, not found, folder expected or found,
/// name too long, ...) and the usual ones of a network connection (refused, reset, unreachable) have our
/// own short texts, the same on every machine; any other number gets the system's own message in German
/// where the system has one, else "Systemfehler " and the number.
QString SystemErrorText(int errorNumber);

/// "Die Datei "<path>" konnte nicht geschrieben werden: <reason>." for a failed write of `path`.
QString FileWriteErrorText(const QString& path, int errorNumber);

/// "Die Datei <source> konnte nicht nach <target> kopiert werden: <reason>" for a failed copy.
QString FileCopyErrorText(const QString& source, const QString& target, int errorNumber);

/// "Der Ordner "<path>" konnte nicht angelegt werden: <reason>." for a folder that cannot be created.
QString FolderCreateErrorText(const QString& path, int errorNumber);

/// The system's error number behind the last failure a Qt file object (QFile, QSaveFile, ...) reports, as far
/// as Qt's English text names one of the numbers SystemErrorText knows; 0 otherwise.
int FileDeviceErrorNumber(const QFileDevice& device);

/// The German reason for the last failure a Qt file object reports: SystemErrorText of the error number
/// behind it, else a short German text for Qt's kind of failure.
QString FileDeviceErrorText(const QFileDevice& device);
