// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <qwindowdefs.h>

// What the shell commands need from the operating system beyond starting programs: the file names of
// programs, the user's private temporary folder and the system's network-drive dialogs. One source file
// per system.

/// The file name of the program `baseName` on this system ("tagsmith" here, "tagsmith.exe" on Windows).
QString ExecutableName(const QString& baseName);

/// The filter of the dialogs that choose a program: "Alle Dateien (*)" here, where programs carry no
/// extension, "Ausführbar (*.exe)" on Windows.
QString ProgramFileFilter();

/// The folder that holds the system's programs, where a dialog that chooses a program starts.
QString ProgramsFolder();

/// The user's own temporary folder, with trailing separator, which no other user can write: files handed
/// to other programs there cannot be replaced or redirected by a link another user planted. False when the
/// system offers none that is safe.
bool UserTempFolder(QString* folder, QString* error);

/// The two network-drive dialogs of the "Extras" menu.
enum class TNetworkDriveDialog { Connect, Disconnect };

/// True when this system has dialogs for connecting and disconnecting network drives; the two commands
/// are disabled where it has none.
bool NetworkDriveDialogsAvailable();

/// Shows the system's dialog, owned by `owner`. Does nothing where NetworkDriveDialogsAvailable() is false.
void ShowNetworkDriveDialog(TNetworkDriveDialog dialog, WId owner);
