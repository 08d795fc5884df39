// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Where the program keeps its per-user files: below the system's application data folder
// (TSysInfo::GetAppDataFolder) the maker's folder, in it the program's. The window and the command line
// share these names, so both find the same log folder and journals.

inline const QString DataFolderMaker = QStringLiteral("Brasko");
inline const QString DataFolderProgram = QStringLiteral("LumoraTool");
/// The folder of the log files and undo journals inside the data folder.
inline const QString LogFolderName = QStringLiteral("Logdat");
