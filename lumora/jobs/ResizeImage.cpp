// SPDX-License-Identifier: MIT
#include "lumora/jobs/ResizeImage.h"

#include "lumora/imaging/JpegEncoder.h"
#include "lumora/imaging/PhotoPicture.h"
#include "lumora/metadata/ExifTransfer.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"
#include "support/FileWriter.h"
#include "support/SystemErrorText.h"

#include <algorithm>

namespace {

bool failed(QString* error, const std::filesystem::path& file, const char* reason) {
    if (error != nullptr) {
        *error = QStringLiteral("Die Datei %1 %2.").arg(PathDisplayText(file), QString::fromUtf8(reason));
    }
    return false;
}

/// `jpeg` without its start marker and the JFIF segment the encoder puts first.
std::string_view behindJfif(std::string_view jpeg) {
    // The two-byte start marker is dropped. Only an APP0 segment (0xFF 0xE0) right behind it is
    // removed; anything else is returned as it stands.
    std::string_view rest = jpeg.substr(2);
    if (rest.size() >= 4 && rest.starts_with("\xFF\xE0")) {
        // The big-endian length counts its own two bytes but not the marker, so marker and segment
        // take 2 + length bytes. A length below 2, or one reaching past the end, leaves the
        // segment in place.
        const std::size_t length =
            (static_cast<unsigned char>(rest[2]) << 8) | static_cast<unsigned char>(rest[3]);
        if (length >= 2 && 2 + length <= rest.size()) {
            rest.remove_prefix(2 + length);
        }
    }
    return rest;
}

} // namespace

TResizeBox ResizeBoxOf(const RenameOptions& options) {
    // 1024 x 768, and any value not listed here, fall through to the final return.
    switch (options.ResizeTo) {
    case TResizeChoice::Size640x480:
        return {640, 480};
    case TResizeChoice::Size800x600:
        return {800, 600};
    case TResizeChoice::Size1024x768:
        break;
    case TResizeChoice::LongSide: {
        // The long side is brought into [MinResizeLongSide, MaxResizeLongSide] and used for both
        // sides, so the box is square. For example, 50 becomes 100 x 100.
        const int side = std::clamp(options.ResizeLongSide, MinResizeLongSide, MaxResizeLongSide);
        return {side, side};
    }
    }
    return {1024, 768};
}

QString ResizeBoxText(const TResizeBox& box) {
    const QString landscape = QStringLiteral("%1x%2").arg(box.LongSide).arg(box.ShortSide);
    // A square box reads the same either way, so the portrait form is left off. {800, 600} gives
    // "800x600 (hochkant 600x800)".
    if (box.LongSide == box.ShortSide) {
        return landscape;
    }
    return landscape + QStringLiteral(" (hochkant %1x%2)").arg(box.ShortSide).arg(box.LongSide);
}

QSize FittedSize(const QSize& picture, const TResizeBox& box) {
    // A square picture counts as landscape. The sides are widened to 64 bits so that the cross
    // products below cannot overflow int.
    const bool landscape = picture.width() >= picture.height();
    const qint64 width = picture.width();
    const qint64 height = picture.height();
    const qint64 boxWidth = landscape ? box.LongSide : box.ShortSide;
    const qint64 boxHeight = landscape ? box.ShortSide : box.LongSide;
    // A zero or negative side, or a picture already inside the box, is returned unchanged, so
    // nothing is ever enlarged.
    if (width <= 0 || height <= 0 || (width <= boxWidth && height <= boxHeight)) {
        return picture;
    }
    // The side that meets the box first takes its length; the other one is rounded to the nearest pixel.
    const auto rounded = [](qint64 numerator, qint64 denominator) {
        // (2n + d) / (2d) is n / d rounded half up, and the result is never below 1.
        return static_cast<int>(std::max<qint64>(1, (2 * numerator + denominator) / (2 * denominator)));
    };
    // Compares width / boxWidth with height / boxHeight without dividing, and a tie goes to the
    // width. For example, 4000 x 3000 into 1024 x 768 ties and gives 1024 by (6144000 + 4000) /
    // 8000 = 768.
    if (width * boxHeight >= height * boxWidth) {
        return {static_cast<int>(boxWidth), rounded(height * boxWidth, width)};
    }
    return {rounded(width * boxHeight, height), static_cast<int>(boxHeight)};
}

bool ResizeImage(const std::filesystem::path& file, int quality, const TResizeBox& box, bool* resized,
                 QString* error) {
    // Cleared first, so every early return reports that nothing was written.
    if (resized != nullptr) {
        *resized = false;
    }
    std::string bytes;
    int width = 0;
    int height = 0;
    if (!TJpegImage::ReadFile(file.native(), &bytes) || !TJpegImage::StreamSize(bytes, &width, &height)) {
        return failed(error, file, "ist kein lesbares JPEG-Bild");
    }
    // The pixels are fitted as they are stored, and the orientation tag stays with them. As the box turns
    // with the picture, a photo that a viewer shows turned by a quarter fits the box turned alike.
    const QSize target = FittedSize({width, height}, box);
    // Nothing is decoded or written here, so the file stays as it was, byte for byte.
    if (target == QSize(width, height)) {
        return true;
    }
    TJpegImage picture;
    // The target size goes to the decoder. A damaged stream is refused rather than partly decoded.
    if (!picture.LoadFromMemory(bytes, target.width(), target.height(), TJpegDamage::Refuse)) {
        return failed(error, file, "ist kein lesbares JPEG-Bild");
    }
    // Brings whatever size the decoder gave to exactly the target size.
    TJpegImage fitted = picture.Stretched(target.width(), target.height());
    fitted.SetQuality(quality);
    TimgData writer;
    int errorNumber = 0;
    // The file is one the job has just made; a link put in its place is never written through.
    if (!writer.WriteJpegWithMetadata(fitted, file.native(), true, file.native(), &errorNumber,
                                      TReplace::AllowedNoFollow)) {
        // The write's error number becomes the message. On this path `resized` stays false.
        if (error != nullptr) {
            *error = FileWriteErrorText(PathDisplayText(file), errorNumber);
        }
        return false;
    }
    if (resized != nullptr) {
        *resized = true;
    }
    return true;
}

bool ResizesIntoNewJpeg(const std::filesystem::path& file) {
    TimgData metadata;
    // Only the Exif extent is read, and the read's result is not checked. The format comes from
    // the container the read fills in.
    metadata.ReadImageFile(file.native(), TReadExtent::ExifOnly);
    const TImageFormat format = metadata.Container.Format;
    return IsRawFormat(format) || format == TImageFormat::Heic || format == TImageFormat::Heif ||
           format == TImageFormat::Avif;
}

std::filesystem::path ResizedJpegName(const std::filesystem::path& file) {
    std::filesystem::path name = file;
    // replace_extension also appends ".jpg" to a name that has no extension.
    return name.replace_extension(".jpg");
}

bool ResizedJpegOf(const std::filesystem::path& file, int quality, const TResizeBox& box, std::string* jpeg,
                   QString* error) {
    TPhotoPicture photo;
    if (!photo.Read(file, error)) {
        return false;
    }
    // The picture is fitted to its upright size, so the box turns with the picture as it is seen.
    const QSize target = FittedSize(photo.Facts().Upright(), box);
    QImage picture;
    if (!photo.DecodeUpright(target, &picture, error)) {
        return false;
    }
    // The decoder may give another size. Aspect ratio is ignored because the target already keeps
    // the proportions.
    if (picture.size() != target) {
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    std::string encoded;
    if (!EncodeJpeg(picture, quality, &encoded)) {
        return failed(error, file, "kann nicht als JPEG-Bild geschrieben werden");
    }
    TimgData metadata;
    metadata.ReadImageFile(file.native());
    // Built for the fitted size. Without Exif data the string stays empty, and the encoder's
    // stream is kept whole, JFIF segment included.
    const std::string exif = metadata.Exif != nullptr
                                 ? ExifSegmentForJpeg(*metadata.Exif, target.width(), target.height())
                                 : std::string();
    // The Exif segment takes the JFIF segment's place right behind the start marker.
    *jpeg = exif.empty() ? std::move(encoded)
                         : std::string("\xFF\xD8", 2) + exif + std::string(behindJfif(encoded));
    return true;
}
