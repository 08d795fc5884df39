// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/ImageFormat.h"

#include <QString>
#include <chrono>
#include <filesystem>
#include <optional>

/// Cells 4 to 8 of an image list row as read from one image's EXIF data.
struct TExifCells {
    QString Resolution;                          ///< "ExifImageLength" "x" "ExifImageWidth" (height first)
    QString Date;                                ///< recording date dd.mm.yyyy
    QString Time;                                ///< " hh:mm:ss", with the leading blank
    QString Model;                               ///< camera model, trimmed
    QString Maker;                               ///< camera maker, trimmed
    TImageFormat Format = TImageFormat::Unknown; ///< the file's format by its content
};

/// Reads the image at `path` (one reader object, freed at once) and builds the five cells; each is "-"
/// when the image has no EXIF data or cannot be read. The resolution of a file other than JPEG is the full
/// picture size its container gives (height first, as for JPEG), else the EXIF size.
TExifCells ReadExifCells(const std::filesystem::path& path);
/// The same for a path the user typed or chose.
TExifCells ReadExifCells(const QString& path);
/// The same, also giving the modification time the reader found when it looked at the file (nothing when
/// there is no file or a folder at `path`), so that a caller needs no second look-up.
TExifCells ReadExifCells(const std::filesystem::path& path,
                         std::optional<std::chrono::system_clock::time_point>& written);

/// Recording date cut from the EXIF text "yyyy:mm:dd hh:mm:ss": characters 9-10, ".", 6-7, ".", 1-4.
/// A shorter text gives shorter pieces; an empty one gives "..".
QString CutExifDate(const QString& exifDateTime);
/// Recording time: the nine characters from position 11 (a blank, then hh:mm:ss).
QString CutExifTime(const QString& exifDateTime);
