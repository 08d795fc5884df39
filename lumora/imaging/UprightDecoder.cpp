// SPDX-License-Identifier: MIT
#include "lumora/imaging/UprightDecoder.h"

#include "lumora/imaging/PictureTransform.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/metadata/ExifEditor.h"
#include "lumora/metadata/JpegSegments.h"
#include "support/ErrorReport.h"
#include "support/NativePath.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <memory>
#include <turbojpeg.h>

namespace {

// Frees the turbojpeg handle when the owning pointer leaves scope, so every early return below
// releases it.
struct TTjCloser {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TTjHandle = std::unique_ptr<void, TTjCloser>;

// Headers may claim sizes no real photo has; above this many pixels a picture is refused.
constexpr long long kMaxPixels = 400LL * 1000 * 1000;

QString damagedText() {
    return QStringLiteral("Die Bilddaten sind beschädigt oder kein JPEG-Bild");
}

const auto* bytesOf(std::string_view jpeg) {
    return reinterpret_cast<const unsigned char*>(jpeg.data());
}

/// The smallest DCT scale of `stored` whose sides are at least those of `minSize`; full size when none is.
QSize scaledSize(QSize stored, QSize minSize) {
    // An empty `minSize` asks for no reduction, which is how callers request a full-size decode.
    if (minSize.isEmpty()) {
        return stored;
    }
    QSize best = stored;
    int count = 0;
    // Keeps the factor with the fewest pixels that still covers `minSize`, and leaves out any
    // factor that would enlarge. Example: stored 6000x4000 and minSize 128x85 give 750x500 at the
    // eighth scale. When no factor covers `minSize` (a photo smaller than asked), `best` stays the
    // stored size.
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    for (int i = 0; factors != nullptr && i < count; ++i) {
        const QSize scaled(TJSCALED(stored.width(), factors[i]), TJSCALED(stored.height(), factors[i]));
        if (scaled.width() >= minSize.width() && scaled.height() >= minSize.height() &&
            scaled.width() <= stored.width() &&
            1LL * scaled.width() * scaled.height() < 1LL * best.width() * best.height()) {
            best = scaled;
        }
    }
    return best;
}

/// CMYK photos (from print work) are decoded by Qt's reader, which converts them; it scales by DCT as well.
bool decodeThroughQt(std::string_view jpeg, QSize size, QImage* picture) {
    // The bytes are wrapped without a copy, so `jpeg` must stay alive until `read` returns, which
    // it does here.
    QByteArray bytes = QByteArray::fromRawData(jpeg.data(), static_cast<qsizetype>(jpeg.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    // The orientation is applied by the callers, so letting Qt turn the picture as well would turn
    // it twice.
    reader.setAutoTransform(false);
    reader.setScaledSize(size);
    QImage image = reader.read();
    if (image.isNull()) {
        return false;
    }
    *picture = std::move(image);
    return true;
}

/// The picture as stored, decoded at `size` (one of the DCT scales).
bool decodeStored(std::string_view jpeg, QSize size, int colorspace, QImage* picture) {
    if (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK) {
        return decodeThroughQt(jpeg, size, picture);
    }
    const TTjHandle handle(tjInitDecompress());
    // The picture is allocated before decoding, in three bytes per pixel to match TJPF_RGB. The
    // row pitch passed below is bytesPerLine because QImage pads each row, so width times three
    // would be wrong for most widths.
    QImage image(size, QImage::Format_RGB888);
    // A null image means the allocation failed.
    if (!handle || image.isNull()) {
        return false;
    }
    // A stream cut short or with a damaged block still yields a picture (grey where data is missing);
    // only a fatal error means there is none.
    if (tjDecompress2(handle.get(), bytesOf(jpeg), static_cast<unsigned long>(jpeg.size()), image.bits(),
                      size.width(), static_cast<int>(image.bytesPerLine()), size.height(), TJPF_RGB,
                      0) != 0 &&
        tjGetErrorCode(handle.get()) == TJERR_FATAL) {
        return false;
    }
    *picture = std::move(image);
    return true;
}

bool readHeader(std::string_view jpeg, QSize* size, int* colorspace) {
    const TTjHandle handle(tjInitDecompress());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    // The pixel product is taken in long long so that a claimed 50000x50000 (2.5 billion) is
    // compared without overflowing int, then refused against kMaxPixels.
    if (!handle || jpeg.empty() ||
        tjDecompressHeader3(handle.get(), bytesOf(jpeg), static_cast<unsigned long>(jpeg.size()), &width,
                            &height, &subsampling, colorspace) != 0 ||
        width <= 0 || height <= 0 || 1LL * width * height > kMaxPixels) {
        return false;
    }
    *size = QSize(width, height);
    return true;
}

/// The smallest size whose scaling to fit into `box` needs no more pixels than it has.
QSize fittedSize(QSize picture, QSize box) {
    // An empty result makes scaledSize decode at full size.
    if (picture.isEmpty() || box.isEmpty()) {
        return {};
    }
    // The upright picture is scaled into the box. expandedTo stops a very thin picture from
    // getting a zero side: 10000x1 in 128x128 gives 128x0, then 128x1. boundedTo keeps a picture
    // smaller than the box at its own size: 100x50 gives 128x64, then 100x50.
    const QSize fitted = picture.scaled(box, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1)).boundedTo(picture);
}

} // namespace

QSize TJpegFacts::Upright() const {
    // Orientations that turn by a quarter swap width and height.
    return TPictureTransform::Upright(Orientation).SwapsSides() ? Stored.transposed() : Stored;
}

int JpegOrientation(std::string_view jpeg) {
    const std::optional<TJpegSegment> segment = FindExifSegment(jpeg);
    TExifEditor exif;
    // A missing or unreadable EXIF segment counts as orientation 1, not as a failure.
    if (!segment || !exif.Load(jpeg.substr(segment->Start, segment->Length))) {
        return 1;
    }
    const std::uint32_t orientation = exif.Value(TExifDirectory::Image, exifOrientation).value_or(1);
    // A value outside 1 to 8 is treated as 1.
    return orientation >= 1 && orientation <= 8 ? static_cast<int>(orientation) : 1;
}

bool ReadJpegFacts(std::string_view jpeg, TJpegFacts* facts) {
    int colorspace = 0;
    QSize stored;
    if (!readHeader(jpeg, &stored, &colorspace)) {
        return false;
    }
    // On failure `facts` is left as it was.
    facts->Stored = stored;
    facts->Orientation = JpegOrientation(jpeg);
    return true;
}

bool DecodeStoredJpeg(std::string_view jpeg, QSize minSize, QImage* picture, QString* error) {
    int colorspace = 0;
    QSize stored;
    // A bad header and a failed decode give the same message.
    if (!readHeader(jpeg, &stored, &colorspace) ||
        !decodeStored(jpeg, scaledSize(stored, minSize), colorspace, picture)) {
        return ReportFailure(error, damagedText());
    }
    return true;
}

bool DecodeUprightJpeg(std::string_view jpeg, QSize minSize, QImage* picture, QString* error) {
    return DecodeJpegTurned(jpeg, JpegOrientation(jpeg), minSize, picture, error);
}

bool DecodeJpegTurned(std::string_view jpeg, int orientation, QSize minSize, QImage* picture,
                      QString* error) {
    int colorspace = 0;
    QSize stored;
    if (!readHeader(jpeg, &stored, &colorspace)) {
        return ReportFailure(error, damagedText());
    }
    const TPictureTransform upright = TPictureTransform::Upright(orientation);
    // `minSize` is given for the upright picture. For turned orientations the stored sides are
    // swapped, so it is transposed before the scale is chosen. Example: upright minSize 85x128
    // with orientation 6 becomes 128x85 against a stored 6000x4000.
    const QSize wanted = upright.SwapsSides() ? minSize.transposed() : minSize;
    QImage decoded;
    if (!decodeStored(jpeg, scaledSize(stored, wanted), colorspace, &decoded)) {
        return ReportFailure(error, damagedText());
    }
    *picture = TransformedPicture(decoded, upright);
    return true;
}

bool DecodeUprightJpegToFit(std::string_view jpeg, QSize box, QImage* picture, QString* error) {
    TJpegFacts facts;
    // The upright size is needed to fit into the box; the header and orientation are read once
    // more inside DecodeUprightJpeg.
    if (!ReadJpegFacts(jpeg, &facts)) {
        return ReportFailure(error, damagedText());
    }
    return DecodeUprightJpeg(jpeg, fittedSize(facts.Upright(), box), picture, error);
}

bool LoadUprightJpegToFit(const std::filesystem::path& file, QSize box, QImage* picture, QString* error) {
    std::string bytes;
    if (!ReadWholeFile(file, &bytes, error)) {
        return false;
    }
    // The decoder's reason is collected separately so the final message can name the file and
    // include that reason.
    QString reason;
    if (!DecodeUprightJpegToFit(bytes, box, picture, &reason)) {
        return ReportFailure(error, QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden: %2.")
                                        .arg(PathDisplayText(file), reason));
    }
    return true;
}
