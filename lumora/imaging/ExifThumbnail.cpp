// SPDX-License-Identifier: MIT
#include "lumora/imaging/ExifThumbnail.h"

#include "lumora/imaging/PictureTransform.h"
#include "lumora/imaging/UprightDecoder.h"
#include "lumora/metadata/ExifEditor.h"
#include "lumora/metadata/JpegSegments.h"

#include <cmath>

namespace {

/// The centre of `picture` with the proportions of `photo`; as it is when they differ by less than a pixel.
QImage croppedToProportions(const QImage& picture, QSize photo) {
    // The photo's width-to-height ratio. For example, a 3000x2000 photo gives 1.5, so a 160x120
    // thumbnail yields width 180 and height 107.
    const double photoRatio = static_cast<double>(photo.width()) / photo.height();
    const int width = static_cast<int>(std::lround(picture.height() * photoRatio));
    const int height = static_cast<int>(std::lround(picture.width() / photoRatio));
    if (width < picture.width() - 1) {
        return picture.copy((picture.width() - width) / 2, 0, width, picture.height());
    }
    // In that example the width of 180 does not trim anything, but 107 < 119, so copy(0, 6, 160,
    // 107) takes 6 rows of bar off the top and 7 off the bottom.
    if (height < picture.height() - 1) {
        return picture.copy(0, (picture.height() - height) / 2, picture.width(), height);
    }
    return picture;
}

bool liesAcross(QSize size) {
    return size.width() > size.height();
}

bool standsUp(QSize size) {
    return size.height() > size.width();
}

} // namespace

bool ExifThumbnailPicture(std::string_view jpeg, const TJpegFacts& facts, QImage* thumbnail) {
    const std::optional<TJpegSegment> segment = FindExifSegment(jpeg);
    TExifEditor exif;
    // An empty stored size would leave no ratio to crop to, so it is refused before any decoding.
    if (!segment || !exif.Load(jpeg.substr(segment->Start, segment->Length)) || facts.Stored.isEmpty()) {
        return false;
    }
    const std::string_view stream = exif.Thumbnail();
    QImage stored;
    if (stream.empty() || !DecodeStoredJpeg(stream, {}, &stored, nullptr)) {
        return false;
    }
    // A square thumbnail or a square photo always passes; only lying across against standing up is
    // refused.
    if ((liesAcross(stored.size()) && standsUp(facts.Stored)) ||
        (standsUp(stored.size()) && liesAcross(facts.Stored))) {
        return false;
    }
    *thumbnail = UprightPicture(croppedToProportions(stored, facts.Stored), facts.Orientation);
    return true;
}
