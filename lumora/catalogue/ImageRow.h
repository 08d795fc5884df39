// SPDX-License-Identifier: MIT
#pragma once

#include "support/NativePath.h"

#include <QString>
#include <array>
#include <filesystem>

/// Number of cells of an image list row (columns "Ordner" to "Hersteller").
inline constexpr int ImageRowCellCount = 9;
/// Number of list columns: the caption plus the cells.
inline constexpr int ImageListColumnCount = ImageRowCellCount + 1;

/// Cell numbers every part of the program addresses the row by.
enum TImageCell : int {
    CellFolder = 0,     ///< folder of the file, ends in the separator
    CellFileDate = 1,   ///< last write date "dd.mm.yyyy"
    CellFileTime = 2,   ///< last write time "hh:mm:ss"
    CellType = 3,       ///< "JPEG-Datei"; "JPEG+RAW", "RAW-Datei (CR2)", "HEIC-Datei", ... when listed
    CellResolution = 4, ///< EXIF height "x" width, "-" without EXIF
    CellExifDate = 5,   ///< recording date "dd.mm.yyyy" cut from the EXIF text, "-" without EXIF
    CellExifTime = 6,   ///< " hh:mm:ss" (leading blank), "-" without EXIF
    CellModel = 7,      ///< camera model, "-" without EXIF
    CellMaker = 8       ///< camera maker, "-" without EXIF
};

/// Captions of the ten list columns: index 0 is the caption column "Datei", index c + 1 is cell c.
inline const std::array<QString, ImageListColumnCount>& ImageListColumnCaptions() {
    static const std::array<QString, ImageListColumnCount> captions{
        QStringLiteral("Datei"),         QStringLiteral("Ordner"),       QStringLiteral("Datum"),
        QStringLiteral("Uhrzeit"),       QStringLiteral("Typ"),          QStringLiteral("Auflösung"),
        QStringLiteral("Aufnahmedatum"), QStringLiteral("Aufnahmezeit"), QStringLiteral("Model"),
        QStringLiteral("Hersteller")};
    return captions;
}

/// One row of the image list: the unit of work of every job, export and preview.
///
/// The caption and the cells are texts for showing and exporting. The file itself is reached through
/// RealPath() only: a name that is not valid UTF-8 is shown decoded (Windows-1252) and would not lead back
/// to the file, while the real path keeps its bytes exactly.
struct TImageRow {
    QString Caption;                                ///< file name without folder, as shown
    std::array<QString, ImageRowCellCount> Cells{}; ///< cells 0 to 8, see TImageCell
    bool Marked = true;                             ///< the check box: jobs take marked rows
    int IconIndex = -1;                             ///< index into the list's icon table, -1 none
    TNativePath File;                               ///< the real path, see RealPath()
    TNativePath Companion; ///< the raw file of a RAW+JPEG pair (File is the JPEG); empty for one file

    /// The path every command uses to reach the row's file (open, preview, rename, copy, delete, zip).
    std::filesystem::path RealPath() const { return File.Path(); }
    /// The real path of the raw file that travels with the row's JPEG; empty for a row of one file.
    std::filesystem::path CompanionPath() const { return Companion.Path(); }
    /// The full path as shown: cell 0 followed by the caption. A text, never a way to the file.
    QString DisplayPath() const { return Cells[CellFolder] + Caption; }
    /// Text of list column `column` (0 the caption, c + 1 cell c); empty outside the columns.
    const QString& ColumnText(int column) const;
};
// Only QStrings, a byte array and plain values: the lists of rows may move them in memory as they grow.
Q_DECLARE_TYPEINFO(TImageRow, Q_RELOCATABLE_TYPE);
