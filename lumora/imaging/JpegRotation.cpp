// SPDX-License-Identifier: MIT
#include "lumora/imaging/JpegRotation.h"

#include "lumora/imaging/UprightDecoder.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/metadata/ExifEditor.h"
#include "lumora/metadata/JpegSegments.h"
#include "lumora/metadata/MpfIndex.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"
#include "support/SystemErrorText.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <memory>
#include <optional>
#include <turbojpeg.h>

namespace fs = std::filesystem;

namespace {

struct TTjCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TTjHandle = std::unique_ptr<void, TTjCloser>;

struct TTjFree {
    void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

constexpr std::string_view kXmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);

QString damagedText() {
    return QStringLiteral("Die JPEG-Daten sind beschädigt oder unvollständig");
}

/// The lossless operation of libjpeg-turbo that performs `step`.
int transformOperation(TPictureTransform step) {
    // Indexed by quarter turns, without and with mirroring first.
    static constexpr std::array<int, 4> kPlain{TJXOP_NONE, TJXOP_ROT90, TJXOP_ROT180, TJXOP_ROT270};
    static constexpr std::array<int, 4> kMirrored{TJXOP_HFLIP, TJXOP_TRANSVERSE, TJXOP_VFLIP,
                                                  TJXOP_TRANSPOSE};
    const auto turns = static_cast<std::size_t>(step.QuarterTurns);
    return step.Mirror ? kMirrored[turns] : kPlain[turns];
}

bool streamSize(std::string_view jpeg, QSize* size) {
    const TTjHandle handle(tjInitDecompress());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (!handle || jpeg.empty() ||
        tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                            static_cast<unsigned long>(jpeg.size()), &width, &height, &subsampling,
                            &colorspace) != 0) {
        return false;
    }
    *size = QSize(width, height);
    return true;
}

/// How a transform treats partial blocks at the right and bottom edges that would have to move.
enum class TEdges {
    Trim,   ///< cut them off
    Perfect ///< fail
};

/// `jpeg` moved as `step` says; empty on failure, also for data the decoder would only warn about (a
/// picture written back must not lose its damaged part for good).
std::string transformed(std::string_view jpeg, TPictureTransform step, TEdges edges) {
    const TTjHandle handle(tjInitTransform());
    if (!handle || jpeg.empty()) {
        return {};
    }
    tjtransform transform{};
    transform.op = transformOperation(step);
    transform.options = (edges == TEdges::Trim ? TJXOPT_TRIM : TJXOPT_PERFECT) |
                        (IsProgressiveJpeg(jpeg) ? TJXOPT_PROGRESSIVE : 0);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const int status = tjTransform(handle.get(), reinterpret_cast<const unsigned char*>(jpeg.data()),
                                   static_cast<unsigned long>(jpeg.size()), 1, &buffer, &size, &transform,
                                   TJFLAG_STOPONWARNING);
    const std::unique_ptr<unsigned char, TTjFree> owned(buffer);
    if (status != 0 || buffer == nullptr) {
        return {};
    }
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

/// `picture` encoded as a baseline JPEG stream (4:2:0) of the given quality; empty on failure.
std::string encoded(const QImage& picture, int quality) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    const TTjHandle handle(tjInitCompress());
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    if (!handle || rgb.isNull() ||
        tjCompress2(handle.get(), rgb.constBits(), rgb.width(), static_cast<int>(rgb.bytesPerLine()),
                    rgb.height(), TJPF_RGB, &buffer, &size, TJSAMP_420, quality, 0) != 0) {
        tjFree(buffer);
        return {};
    }
    const std::unique_ptr<unsigned char, TTjFree> owned(buffer);
    return std::string(reinterpret_cast<const char*>(buffer), size);
}

/// The embedded thumbnail turned as `step` says, at most `room` bytes: moved losslessly where its blocks
/// allow it; else (a thumbnail whose sides are no multiples of its blocks would lose an edge with every
/// turn, or one that came out too large) decoded, turned and encoded again. A thumbnail only previews the
/// photo. Empty when it cannot be done.
std::string turnedThumbnail(std::string_view thumbnail, TPictureTransform step, std::size_t room) {
    std::string moved = transformed(thumbnail, step, TEdges::Perfect);
    if (!moved.empty() && moved.size() <= room) {
        return moved;
    }
    QImage picture;
    if (!DecodeStoredJpeg(thumbnail, {}, &picture, nullptr)) {
        return {};
    }
    const QImage turned = TransformedPicture(picture, step);
    for (const int quality : {92, 80, 70, 60, 50, 40}) {
        std::string bytes = encoded(turned, quality);
        if (!bytes.empty() && bytes.size() <= room) {
            return bytes;
        }
    }
    return {};
}

/// Sets a width and height pair of tags to the picture's new size: where they held its old size, the new
/// one (with any cut edge); where they held something else (a size from before an earlier resize), their
/// own values, swapped when the sides trade places.
void patchSizePair(TExifEditor& exif, TExifDirectory directory, std::uint16_t widthTag,
                   std::uint16_t heightTag, QSize before, QSize after, bool swapsSides) {
    const std::optional<std::uint32_t> width = exif.Value(directory, widthTag);
    const std::optional<std::uint32_t> height = exif.Value(directory, heightTag);
    if (!width || !height) {
        return;
    }
    std::uint32_t newWidth = swapsSides ? *height : *width;
    std::uint32_t newHeight = swapsSides ? *width : *height;
    if (*width == static_cast<std::uint32_t>(before.width()) &&
        *height == static_cast<std::uint32_t>(before.height())) {
        newWidth = static_cast<std::uint32_t>(after.width());
        newHeight = static_cast<std::uint32_t>(after.height());
    }
    exif.SetValue(directory, widthTag, newWidth);
    exif.SetValue(directory, heightTag, newHeight);
}

/// The orientation in the XMP packet made 1 where it stands, as an attribute (tiff:Orientation="6") or an
/// element (<tiff:Orientation>6</tiff:Orientation>); the packet keeps its length.
void uprightXmp(std::string& segment) {
    static constexpr std::string_view kName = "tiff:Orientation";
    for (std::size_t pos = segment.find(kName); pos != std::string::npos;
         pos = segment.find(kName, pos + 1)) {
        std::size_t digit = pos + kName.size();
        if (digit + 2 < segment.size() && segment[digit] == '=' &&
            (segment[digit + 1] == '"' || segment[digit + 1] == '\'')) {
            digit += 2;
        } else if (digit < segment.size() && segment[digit] == '>') {
            digit += 1;
        } else {
            continue;
        }
        if (digit + 1 < segment.size() && segment[digit] >= '1' && segment[digit] <= '8' &&
            (segment[digit + 1] == '"' || segment[digit + 1] == '\'' || segment[digit + 1] == '<')) {
            segment[digit] = '1';
        }
    }
}

/// `jpeg` with the segment `segment` replaced by `bytes`.
std::string spliced(std::string_view jpeg, const TJpegSegment& segment, std::string_view bytes) {
    std::string result;
    result.reserve(jpeg.size() + bytes.size());
    result.append(jpeg.substr(0, segment.Start));
    result.append(bytes);
    result.append(jpeg.substr(segment.Start + segment.Length));
    return result;
}

/// The Exif segment of the result: orientation 1, sizes and thumbnail following the turned picture.
/// Returns whether the thumbnail was turned.
bool adjustExif(TExifEditor& exif, TPictureTransform step, QSize before, QSize after) {
    exif.SetValue(TExifDirectory::Image, exifOrientation, 1);
    exif.SetValue(TExifDirectory::Thumbnail, exifOrientation, 1);
    patchSizePair(exif, TExifDirectory::Image, exifImageWidth, exifImageLength, before, after,
                  step.SwapsSides());
    patchSizePair(exif, TExifDirectory::Exif, exifPixelXDimension, exifPixelYDimension, before, after,
                  step.SwapsSides());
    const std::string_view thumbnail = exif.Thumbnail();
    if (thumbnail.empty()) {
        return false;
    }
    const std::string turned = turnedThumbnail(thumbnail, step, exif.ThumbnailRoom());
    return !turned.empty() && exif.ReplaceThumbnail(turned);
}

/// `jpeg` with the Exif segment of `exif` in place of its own and the XMP orientation made upright.
std::string withMetadata(std::string_view jpeg, const TExifEditor* exif) {
    std::string result(jpeg);
    if (exif != nullptr) {
        if (const std::optional<TJpegSegment> segment = FindExifSegment(result)) {
            result = spliced(result, *segment, exif->Segment());
        }
    }
    for (const TJpegSegment& segment : JpegSegmentsUpToScan(result)) {
        if (segment.Marker == 0xE1 && segment.Payload(result).substr(0, kXmpHeader.size()) == kXmpHeader) {
            std::string bytes = result.substr(segment.Start, segment.Length);
            uprightXmp(bytes);
            result.replace(segment.Start, segment.Length, bytes);
        }
    }
    return result;
}

/// One picture (a photo or a preview appended to it, up to its end of image) moved as `step` says, with
/// its Exif and XMP data following.
bool turnPicture(std::string_view jpeg, TPictureTransform step, std::string* result,
                 TRotationOutcome* outcome) {
    QSize before;
    const std::string moved = transformed(jpeg, step, TEdges::Trim);
    QSize after;
    if (!streamSize(jpeg, &before) || moved.empty() || !streamSize(moved, &after)) {
        return false;
    }
    TRotationOutcome done;
    const QSize expected = step.SwapsSides() ? before.transposed() : before;
    done.Changed = true;
    done.Size = after;
    done.TrimmedWidth = expected.width() - after.width();
    done.TrimmedHeight = expected.height() - after.height();
    TExifEditor exif;
    const std::optional<TJpegSegment> exifSegment = FindExifSegment(jpeg);
    const bool hasExif = exifSegment && exif.Load(jpeg.substr(exifSegment->Start, exifSegment->Length));
    if (hasExif) {
        done.ThumbnailTurned = adjustExif(exif, step, before, after);
    }
    *result = withMetadata(moved, hasExif ? &exif : nullptr);
    *outcome = done;
    return true;
}

} // namespace

TPictureTransform RotationStep(TRotation rotation, int orientation) {
    const TPictureTransform upright = TPictureTransform::Upright(orientation);
    switch (rotation) {
    case TRotation::Left:
        return upright.Then(TPictureTransform::Turn(-1));
    case TRotation::Right:
        return upright.Then(TPictureTransform::Turn(1));
    case TRotation::Half:
        return upright.Then(TPictureTransform::Turn(2));
    case TRotation::Auto:
        break;
    }
    return upright;
}

bool RotateJpeg(std::string_view jpeg, TRotation rotation, std::string* result, TRotationOutcome* outcome,
                QString* error) {
    QSize before;
    if (!streamSize(jpeg, &before)) {
        return ReportFailure(error, damagedText());
    }
    TExifEditor exif;
    const std::optional<TJpegSegment> exifSegment = FindExifSegment(jpeg);
    const bool hasExif = exifSegment && exif.Load(jpeg.substr(exifSegment->Start, exifSegment->Length));
    // A value outside 1 to 8 says nothing; the photo is taken as stored and the value made 1.
    const std::uint32_t orientation =
        hasExif ? exif.Value(TExifDirectory::Image, exifOrientation).value_or(1) : std::uint32_t{1};
    const TPictureTransform step = RotationStep(rotation, static_cast<int>(orientation));

    if (step.IsIdentity()) {
        // The picture already lies as it is to be seen; only an orientation other than 1 is left to mend
        // (in place: nothing moves, images appended behind the photo stay where they are).
        TRotationOutcome done;
        done.Size = before;
        done.Changed = orientation != 1 && exif.SetValue(TExifDirectory::Image, exifOrientation, 1);
        *result = done.Changed ? withMetadata(jpeg, &exif) : std::string(jpeg);
        *outcome = done;
        return true;
    }

    // What follows the photo's end is kept: images of a Multi-Picture index (previews) are turned with it
    // and the index written anew, anything else (a phone's trailer) stays as it is, at the end.
    const std::size_t photoEnd = JpegPictureEnd(jpeg);
    if (photoEnd == std::string_view::npos) {
        return ReportFailure(error, damagedText());
    }
    TMpfIndex index;
    const bool indexed = HasMpfIndex(jpeg);
    if (indexed && !index.Load(jpeg, photoEnd)) {
        return ReportFailure(error,
                             QStringLiteral("Das Verzeichnis der angehängten Bilder (MPF) ist beschädigt"));
    }
    TRotationOutcome done;
    std::string turned;
    if (!turnPicture(jpeg.substr(0, photoEnd), step, &turned, &done)) {
        return ReportFailure(error, damagedText());
    }
    std::vector<TMpfImage> images{TMpfImage{0, turned.size()}};
    std::size_t pos = photoEnd;
    if (indexed) {
        std::vector<TMpfImage> appended(index.Images().begin() + 1, index.Images().end());
        std::sort(appended.begin(), appended.end(),
                  [](const TMpfImage& a, const TMpfImage& b) { return a.Start < b.Start; });
        for (const TMpfImage& image : appended) {
            if (image.Start < pos) {
                return ReportFailure(
                    error, QStringLiteral("Das Verzeichnis der angehängten Bilder (MPF) ist beschädigt"));
            }
            turned.append(jpeg.substr(pos, image.Start - pos));
            std::string preview;
            TRotationOutcome ignored;
            if (!turnPicture(jpeg.substr(image.Start, image.Size), step, &preview, &ignored)) {
                return ReportFailure(error, damagedText());
            }
            images.push_back(TMpfImage{turned.size(), preview.size()});
            turned.append(preview);
            pos = image.Start + image.Size;
        }
        // The index names the images in its own order.
        std::vector<TMpfImage> inIndexOrder{images.front()};
        for (auto it = index.Images().begin() + 1; it != index.Images().end(); ++it) {
            const auto rank = static_cast<std::size_t>(
                std::count_if(index.Images().begin() + 1, index.Images().end(),
                              [&](const TMpfImage& other) { return other.Start < it->Start; }));
            inIndexOrder.push_back(images[1 + rank]);
        }
        if (!index.Store(turned, inIndexOrder)) {
            return ReportFailure(
                error, QStringLiteral("Das Verzeichnis der angehängten Bilder (MPF) ist beschädigt"));
        }
    }
    turned.append(jpeg.substr(pos));
    *result = std::move(turned);
    *outcome = done;
    return true;
}

bool MayTurnFile(const fs::path& file, QString* error) {
    // Opening for writing (without writing) tells a write-protected file.
    errno = 0;
    const std::fstream probe(file, std::ios::in | std::ios::out | std::ios::binary);
    if (!probe) {
        const int reason = errno != 0 ? errno : EACCES;
        return ReportFailure(error, QStringLiteral("Die Datei \"%1\" kann nicht gedreht werden: %2.")
                                        .arg(PathDisplayText(file),
                                             reason == EACCES ? QStringLiteral("Sie ist schreibgeschützt")
                                                              : SystemErrorText(reason)));
    }
    return true;
}

bool RotateJpegFile(const fs::path& file, TRotation rotation, TRotationOutcome* outcome, QString* error) {
    const QString name = PathDisplayText(file);
    std::string bytes;
    if (!MayTurnFile(file, error) || !ReadWholeFile(file, &bytes, error)) {
        return false;
    }
    std::string turned;
    TRotationOutcome done;
    QString reason;
    if (!RotateJpeg(bytes, rotation, &turned, &done, &reason)) {
        return ReportFailure(
            error, QStringLiteral("Die Datei \"%1\" kann nicht gedreht werden: %2.").arg(name, reason));
    }
    if (done.Changed) {
        TFileWriter writer(file);
        if (!writer.Open(error) || !writer.TakeAttributesFrom(file, error) ||
            !writer.Write(QByteArrayView(turned.data(), static_cast<qsizetype>(turned.size())), error) ||
            !writer.Commit(error)) {
            return false;
        }
    }
    *outcome = done;
    return true;
}
