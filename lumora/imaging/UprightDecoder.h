// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <filesystem>
#include <string_view>

// Decoding JPEG photos as they are meant to be seen: upright as the camera's EXIF orientation says, and
// only as large as needed, through the DCT scaling of libjpeg-turbo (a 24-megapixel photo decodes at an
// eighth of its size for a thumbnail, reading a fraction of the work of a full decode).

/// What a JPEG stream's headers say, without decoding it.
struct TJpegFacts {
    QSize Stored;        ///< width and height as stored
    int Orientation = 1; ///< EXIF orientation 1 to 8; 1 when there is none or it is not one of these

    /// Width and height of the upright picture.
    [[nodiscard]] QSize Upright() const;
};

/// The headers of `jpeg`; false when they cannot be read as a JPEG stream.
bool ReadJpegFacts(std::string_view jpeg, TJpegFacts* facts);

/// The EXIF orientation of `jpeg` (1 to 8); 1 when it carries none or another value.
int JpegOrientation(std::string_view jpeg);

/// Decodes `jpeg` upright at the smallest DCT scale at which both sides of the upright picture are at
/// least `minSize` (the full size where the photo is smaller; an empty `minSize` decodes at full size).
/// Damage the decoder can work around (a file cut short) leaves part of the picture grey, as in any
/// viewer. False with a German `error` when the stream cannot be decoded.
bool DecodeUprightJpeg(std::string_view jpeg, QSize minSize, QImage* picture, QString* error);

/// Decodes `jpeg` as DecodeUprightJpeg does, but turned as `orientation` (1 to 8) says instead of its own
/// EXIF orientation: the preview a raw file embeds is stored as the sensor saw it, and the raw file's
/// orientation holds for it.
bool DecodeJpegTurned(std::string_view jpeg, int orientation, QSize minSize, QImage* picture, QString* error);

/// Decodes `jpeg` as stored, whatever its orientation says (see DecodeUprightJpeg; `minSize` is that of
/// the stored picture).
bool DecodeStoredJpeg(std::string_view jpeg, QSize minSize, QImage* picture, QString* error);

/// Decodes `jpeg` upright, just large enough that the picture scaled down to fit into `box` (its
/// proportions kept) loses nothing. The result is not scaled to `box`.
bool DecodeUprightJpegToFit(std::string_view jpeg, QSize box, QImage* picture, QString* error);

/// Reads the file `file` (its real path) and decodes it as DecodeUprightJpegToFit does; the error names
/// the file.
bool LoadUprightJpegToFit(const std::filesystem::path& file, QSize box, QImage* picture, QString* error);
