// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// German text for a system error number (errno), for messages the user reads. The errors that file
/// operations really give (full disk, no access, read-only medium, not found, folder expected or found,
/// name too long, ...) have our own short texts, the same on every machine; any other number gets the
/// system's own message in German where the system has one, else "Systemfehler " and the number.
QString SystemErrorText(int errorNumber);

/// "Die Datei "<path>" konnte nicht geschrieben werden: <reason>." for a failed write of `path`.
QString FileWriteErrorText(const QString& path, int errorNumber);
