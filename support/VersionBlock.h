// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

// The version block that lumora_embed_version_info (cmake/LumoraVersionInfo.cmake) compiles into each
// program: the marker "<<LumoraVersionInfo>>", a NUL, then pairs of NUL-terminated UTF-8 texts
// (name, value), ended by an empty name. Other processes find it by scanning the program file.

/// The marker, built at run time so that the reading code never holds a copy a scan could find.
QByteArray versionBlockMarker();

/// The value of `name` (compared without case) in the first valid block of `fileContents`; empty when
/// there is no valid block or it lacks the name.
QString findVersionValue(QByteArrayView fileContents, const QString& name);
