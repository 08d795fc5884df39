// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/PhotoFileTypes.h"

#include <QString>

/// Bounds of the memory the list's thumbnails may take, in megabytes; the file's value is brought into them.
inline constexpr int kThumbnailMemoryMinMb = 8;
inline constexpr int kThumbnailMemoryMaxMb = 4096;
inline constexpr int kThumbnailMemoryDefaultMb = 128;

/// The in-memory options of lumora: one field per key of "LumoraTool.ini", named like the key.
/// Read once at start; changed by "Ok" of the settings dialog, and ZipVerschluesselung also by "Ok" of
/// the password dialog. Defaults are the values in force when the file lacks a key.
struct TProgramSettings {
    // Section "Allgemein"
    bool Beenden = false;   ///< quit from the menu without confirmation
    bool Position = false;  ///< restore the window bounds at start and save them at close
    bool AutoSave = false;  ///< save the job protocol as a log file without asking
    bool ShowSave = false;  ///< open an exported list file at once
    bool Gitter = false;    ///< grid lines in the image list
    bool ClearView = false; ///< empty the image list after a job
    bool PlayEnd = false;   ///< play KlangEnd at the end of a job
    QString KlangEnd;       ///< wave file played at the end of a job
    bool PlayErr = false;   ///< play KlangErr on a job error
    QString KlangErr;       ///< wave file played on a job error
    bool Norton = false;    ///< navy background and aqua text in the image list
    bool Delete = false;    ///< the Delete key removes the selected rows
    bool Insert = false;    ///< the Insert key adds to the list (see InsOption)
    int InsOption = 0;      ///< Insert key: 0 folder (list emptied first), 1 single images, 2 further folder
    int Delimeter = 0;      ///< CSV separator: 0 comma, 1 semicolon, 2 tab (other values: semicolon)
    bool Vorschau = false;  ///< open the mini preview when the main window shows
    bool Explorer = false;  ///< open the explorer window when the main window shows
    int ZipVerschluesselung = 0; ///< password zips: 0 ZipCrypto (every zip tool), 1 AES-256 (others: 0)
    bool Miniaturen = false;     ///< thumbnails of the photos in front of the file names in the image list
    int MiniaturGroesse = 64;    ///< their long side in pixels: 64 or 128 (others: 64)
    int MiniaturSpeicher = kThumbnailMemoryDefaultMb; ///< megabytes of thumbnails kept in memory
    bool Zwischenspeicher = true; ///< read-ins take the cells of unchanged photos from the metadata cache
    QString Dateitypen = QStringLiteral("jpeg"); ///< the photo files listed: "jpeg", ",raw", ",heic", ",tiff"

    // Section "Ordner"
    bool StdAusgabe = false; ///< preset StdOrdner in the rename dialog
    QString StdOrdner;       ///< standard output folder
    bool ZipAusgabe = false; ///< preset ZipOrdner in the rename dialog
    QString ZipOrdner;       ///< standard zip folder
    bool Start = false;      ///< read StartOrdner in at program start
    QString StartOrdner;     ///< start folder

    // Section "Programme"
    bool EigenBTSoft = false; ///< preview with BTSoft instead of the system's default program
    QString BTSoft;           ///< viewer program
    QString BASoft;           ///< image editing program
    QString GeoTagger;        ///< geotagging program

    // Section "Position" (only read when Position is set; already clamped to the primary screen)
    int Top = 0;
    int Left = 0;
    int Width = 640;
    int Height = 480;
    bool Maximized = false;

    /// Dateitypen as the read-ins take it (JPEG files only when the text is no list of types).
    TListedTypes ListedTypes() const {
        return TListedTypes::Parse(Dateitypen.toStdString()).value_or(TListedTypes());
    }

    bool operator==(const TProgramSettings&) const = default;
};

/// The options of the running program. Read on the user-interface thread only.
extern TProgramSettings ProgramSettings;
