// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <string_view>

struct TJpegFacts;

/// The thumbnail a camera stored in the EXIF data of the JPEG photo `jpeg` (the start of the file is
/// enough: the Exif segment comes first), stood upright as the photo's `facts` say and cut to the photo's
/// proportions (cameras pad a 3:2 photo's thumbnail to 4:3 with black bars). False when there is none,
/// it does not decode, or it lies across while the photo stands (or the other way round: a program
/// turned the photo and left the thumbnail), so that it cannot show this photo.
bool ExifThumbnailPicture(std::string_view jpeg, const TJpegFacts& facts, QImage* thumbnail);
