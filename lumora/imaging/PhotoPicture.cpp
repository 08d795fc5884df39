// SPDX-License-Identifier: MIT
#include "lumora/imaging/PhotoPicture.h"

#include "lumora/imaging/HeifPicture.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/metadata/EmbeddedPreview.h"
#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImageFormat.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/RandomSource.h"
#include "support/ErrorReport.h"
#include "support/NativePath.h"
#include "support/SystemErrorText.h"

#include <QBuffer>
#include <QImageReader>
#include <algorithm>
#include <cctype>
#include <cerrno>

namespace fs = std::filesystem;

namespace {

// No camera embeds a preview this large; a larger length is a damaged structure.
constexpr std::int64_t kMaxPreviewBytes = 64LL * 1024 * 1024;

// What no reader takes is named as a damaged JPEG file is: most such files are meant to be JPEG files.
const QString kNotReadable = QStringLiteral("Die Bilddaten sind beschädigt oder kein JPEG-Bild");

// Each byte passes through unsigned char because std::tolower takes only unsigned char values or
// EOF; ".CR2" becomes ".cr2".
std::string lowerExtensionBytes(const fs::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// Falls back to 1 when there is no Exif or the value lies outside 1..8, so 0 or 9 both count as 1.
int orientationOf(const TimgData& metadata) {
    const int orientation = metadata.Exif != nullptr ? metadata.Exif->TagInt("Orientation") : 1;
    return orientation >= 1 && orientation <= 8 ? orientation : 1;
}

bool isHeifFormat(TImageFormat format) {
    return format == TImageFormat::Heic || format == TImageFormat::Heif || format == TImageFormat::Avif;
}

/// The smallest size whose scaling to fit into `box` needs no more pixels than it has.
QSize fittedSize(QSize picture, QSize box) {
    // An empty result makes DecodeUpright decode the whole picture. For a 4000x3000 picture and an
    // 800x800 box: scaled gives 800x600. For an 8000x8000 box: 8000x6000, bounded back to
    // 4000x3000. For 10000x10 into 100x100: 100x0 is raised to 100x1.
    if (picture.isEmpty() || box.isEmpty()) {
        return {};
    }
    return picture.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)).boundedTo(picture);
}

} // namespace

TPhotoPicture::TPhotoPicture() = default;
TPhotoPicture::~TPhotoPicture() = default;

// The view points into mBytes, so it holds only while this object lives and is not read again.
std::string_view TPhotoPicture::Jpeg() const {
    return mKind == TPictureKind::Jpeg || mKind == TPictureKind::RawPreview ? std::string_view(mBytes)
                                                                            : std::string_view();
}

bool TPhotoPicture::failed(const QString& reason, QString* error) const {
    return ReportFailure(error, QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden: %2.")
                                    .arg(PathDisplayText(mFile), reason));
}

// Only the first kSniffBytes are read to tell the container. JPEG files are read whole. Containers
// go to readContainer, which reads a raw file only as far as its preview. Unrecognised content is
// handed whole to Qt's readers as Other.
bool TPhotoPicture::Read(const fs::path& file, QString* error) {
    mFile = file;
    std::string head;
    if (!ReadFileStart(file, kSniffBytes, &head, error)) {
        return false;
    }
    switch (ContainerKindOf(head)) {
    case TContainerKind::Jpeg: {
        std::string bytes;
        return ReadWholeFile(file, &bytes, error) && TakeJpeg(file, std::move(bytes), error);
    }
    case TContainerKind::Tiff:
    case TContainerKind::Orf:
    case TContainerKind::Rw2:
    case TContainerKind::Raf:
    case TContainerKind::IsoBmff:
        return readContainer(file, error);
    case TContainerKind::Unknown:
        break;
    }
    return ReadWholeFile(file, &mBytes, error) && readWhole(TPictureKind::Other, error);
}

bool TPhotoPicture::TakeJpeg(const fs::path& file, std::string bytes, QString* error) {
    mFile = file;
    mKind = TPictureKind::Jpeg;
    mBytes = std::move(bytes);
    // Cleared first so a failed read leaves no facts from an earlier file behind.
    mFacts = {};
    if (!ReadJpegFacts(mBytes, &mFacts)) {
        return failed(kNotReadable, error);
    }
    return true;
}

bool TPhotoPicture::readContainer(const fs::path& file, QString* error) {
    TReadOnlyFile opened;
    // Reset so a stale errno is not reported; EIO stands in when Open sets none.
    errno = 0;
    if (!opened.Open(file.native())) {
        return ReportFailure(error,
                             QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                                 .arg(PathDisplayText(file), SystemErrorText(errno != 0 ? errno : EIO)));
    }
    TFileRandomSource source(opened);
    const std::string extension = lowerExtensionBytes(file);
    TimgData metadata;
    // Of this parse, only the container format and, for raw files, the Exif orientation are used.
    metadata.ReadImageSource(source, extension);
    const TImageFormat format = metadata.Container.Format;
    if (isHeifFormat(format)) {
        return ReadWholeFile(file, &mBytes, error) && readWhole(TPictureKind::Heif, error);
    }
    if (!IsRawFormat(format)) {
        return ReadWholeFile(file, &mBytes, error) && readWhole(TPictureKind::Other, error);
    }
    mKind = TPictureKind::RawPreview;
    const std::optional<TByteRange> preview = FindEmbeddedPreview(source, extension);
    // The length is checked before reading, so a damaged directory cannot make Read allocate an
    // absurd buffer.
    if (!preview || preview->Length > kMaxPreviewBytes) {
        return failed(QStringLiteral("Die RAW-Datei enthält kein JPEG-Vorschaubild"), error);
    }
    mBytes = source.Read(preview->Offset, preview->Length);
    mFacts = {};
    // A file shorter than its directory claims returns fewer bytes than Length, which counts as a
    // damaged preview.
    if (static_cast<std::int64_t>(mBytes.size()) != preview->Length || !ReadJpegFacts(mBytes, &mFacts)) {
        return failed(QStringLiteral("Das JPEG-Vorschaubild der RAW-Datei ist beschädigt"), error);
    }
    // The raw file's orientation replaces whatever ReadJpegFacts found in the preview.
    mFacts.Orientation = orientationOf(metadata);
    return true;
}

bool TPhotoPicture::readWhole(TPictureKind kind, QString* error) {
    mKind = kind;
    mFacts = {};
    QString reason;
    if (kind == TPictureKind::Heif) {
        mHeif = std::make_unique<THeifPicture>();
        // The bytes move into the THeifPicture, which keeps them for libheif. clear() puts the
        // moved-from mBytes into a known empty state.
        if (!mHeif->Open(std::move(mBytes), &reason)) {
            return failed(reason, error);
        }
        mBytes.clear();
        mFacts.Stored = mHeif->Size();
        return true;
    }
    // fromRawData wraps mBytes without copying, so mBytes must stay unchanged while the reader
    // uses it.
    QByteArray bytes = QByteArray::fromRawData(mBytes.data(), static_cast<qsizetype>(mBytes.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    if (!reader.canRead() || stored.isEmpty()) {
        return failed(kNotReadable, error);
    }
    // With autoTransform, Stored holds the upright size and the orientation keeps its default. A
    // 4000x3000 TIFF that needs a quarter turn gets 3000x4000.
    mFacts.Stored = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
                        ? stored.transposed()
                        : stored;
    return true;
}

bool TPhotoPicture::DecodeUpright(QSize minSize, QImage* picture, QString* error) const {
    QString reason;
    switch (mKind) {
    case TPictureKind::Jpeg:
    case TPictureKind::RawPreview:
        if (!DecodeJpegTurned(mBytes, mFacts.Orientation, minSize, picture, &reason)) {
            return failed(reason, error);
        }
        return true;
    case TPictureKind::Heif:
        if (!mHeif || !mHeif->Decode(minSize, picture, &reason)) {
            return failed(reason, error);
        }
        return true;
    case TPictureKind::Other:
        break;
    }
    // Qt's readers always decode the whole picture here, whatever `minSize` asks for.
    QByteArray bytes = QByteArray::fromRawData(mBytes.data(), static_cast<qsizetype>(mBytes.size()));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull()) {
        return failed(kNotReadable, error);
    }
    *picture = std::move(image);
    return true;
}

bool TPhotoPicture::DecodeUprightToFit(QSize box, QImage* picture, QString* error) const {
    // The box is matched against the upright size, so a portrait photo is fitted as it is seen.
    return DecodeUpright(fittedSize(mFacts.Upright(), box), picture, error);
}
