// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QSize>
#include <QString>
#include <filesystem>
#include <string>

/// Bounds of the free long side ("Lange Seite:"), in pixels.
inline constexpr int MinResizeLongSide = 100;
inline constexpr int MaxResizeLongSide = 10000;

/// The box a picture is fitted into. It turns with the picture: a landscape picture fits LongSide x
/// ShortSide, a portrait one ShortSide x LongSide.
struct TResizeBox {
    int LongSide = 1024;
    int ShortSide = 768;

    bool operator==(const TResizeBox&) const = default;
};

/// The box of a job's size choice: 640 x 480, 800 x 600, 1024 x 768, or for the long side a square of
/// ResizeLongSide (brought into its bounds).
TResizeBox ResizeBoxOf(const RenameOptions& options);

/// "800x600 (hochkant 600x800)", or "1500x1500" for a square box.
QString ResizeBoxText(const TResizeBox& box);

/// The size of a `picture` fitted into the box with its proportions kept (sides rounded, at least 1); a
/// picture that fits already keeps its size, it is never enlarged.
QSize FittedSize(const QSize& picture, const TResizeBox& box);

/// Changes the resolution of one JPEG file in place: decoded (scaled down by the decoder as far as the
/// picture still covers the fitted size), drawn at the fitted size, encoded at `quality` (0 to 100) and
/// written back with its own metadata, the size fields adjusted; a file without readable metadata is written
/// as a plain JPEG. A picture that fits the box already stays as it is, byte for byte: `resized` (may be
/// nullptr) tells whether the file was written. A damaged or unreadable picture fails and the file stays as
/// it was; so does any failed write. False with a German text naming the file.
bool ResizeImage(const std::filesystem::path& file, int quality, const TResizeBox& box, bool* resized,
                 QString* error);

/// Whether a resize makes a new JPEG of `file` instead of changing it: a camera raw file, or a HEIC, HEIF
/// or AVIF file (told by content). Such a photo is never replaced by a JPEG.
bool ResizesIntoNewJpeg(const std::filesystem::path& file);

/// The name of the JPEG a resize makes of `file`: its name with ".jpg" in place of its extension.
std::filesystem::path ResizedJpegName(const std::filesystem::path& file);

/// The picture of `file` (a raw file's largest embedded JPEG preview, a HEIC/HEIF/AVIF decode; see
/// TPhotoPicture) upright, fitted into the box (never enlarged) and encoded as a JPEG stream at `quality`,
/// with the photo's Exif data (ExifSegmentForJpeg: camera, capture times, exposure, GPS; orientation 1).
/// False with a German text naming the file when its picture cannot be read.
bool ResizedJpegOf(const std::filesystem::path& file, int quality, const TResizeBox& box, std::string* jpeg,
                   QString* error);
