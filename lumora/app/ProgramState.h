// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <atomic>

// Program-wide values fixed at start-up and read by many parts of lumora.

/// Folder of the running program file, with trailing separator.
inline QString ProgramFolder;

/// Per-user data folder (application data folder + "Brasko/LumoraTool/"), with trailing separator.
/// Holds "LumoraTool.ini", the history files and the log folder "Logdat".
inline QString DataFolder;

/// "ProductVersion" of the program file's version block, e.g. 1.0.15.0.
inline QString ProgramVersion;

/// "Stand" of the program file's version block (dd.mm.yyyy hh:mm); shown by the information window.
inline QString BuildStamp;

/// Set while the mini preview window is open.
inline bool MiniPreviewOpen = false;

/// The one abort flag: cleared when a read-in or job starts, set by "Ordner einlesen abbrechen" and the
/// job window's "Abbrechen", polled between images. Atomic because the scanner may poll it off the
/// user-interface thread.
inline std::atomic<bool> AbortRequested = false;
