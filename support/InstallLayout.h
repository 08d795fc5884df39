// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where the programs find what they load at run time, and who owns their folder. A build keeps the help
// pages beside its programs (build/bin/help/...); an installation puts the programs into <prefix>/bin and
// the rest into <prefix>/share/lumora.

/// The folder below the program folder's parent that holds the installed run-time files.
inline constexpr char kInstalledDataFolder[] = "share/lumora";

/// Path of the run-time file `relative` ("help/110.html"): beside the program in `programFolder` when it
/// is there, otherwise in <programFolder>/../share/lumora when it is there. When neither exists, the path
/// beside the program, so that a caller's "missing" message names the expected place.
QString FindRuntimeFile(const QString& programFolder, const QString& relative);

/// True when the installation in `programFolder` belongs to the system's package manager, so that only
/// the package manager may replace its files: it lies in the distribution's own tree (/usr, but not
/// /usr/local), whoever may write there.
bool UpdatesComeFromPackageManager(const QString& programFolder);

/// The German message shown instead of installing an update in such an installation.
QString PackageManagerUpdateText();

/// True when the current user may create and replace files in `programFolder`: not so in a folder of
/// another user, on a read-only medium, or where there is no such folder.
bool ProgramFolderWritable(const QString& programFolder);

/// The German message shown instead of installing an update into a program folder the user cannot write.
QString ReadOnlyProgramFolderText(const QString& programFolder);
