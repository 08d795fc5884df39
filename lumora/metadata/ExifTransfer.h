// SPDX-License-Identifier: MIT
#pragma once

#include <string>

class TImageInfo;

/// A new Exif APP1 segment (marker, length field, "Exif\0\0", TIFF structure) for a JPEG made of the
/// picture of `exif`'s photo, which may be of any format the reader knows (a raw file, HEIC, a JPEG):
/// IFD0's describing texts (make, model, date and time, description, artist, copyright, software), the
/// Exif directory's values (capture times with sub-seconds, exposure, lens, flash, ...) and the GPS
/// directory, each value copied with its format. The picture is `width` x `height` and upright, so the
/// segment says Orientation 1 and those dimensions. Left out: maker notes (their offsets belong to the
/// file they came from), thumbnails, the raw data's own directories and values of more than 4 KiB.
/// Empty when the photo has none of these values.
std::string ExifSegmentForJpeg(const TImageInfo& exif, int width, int height);
