// SPDX-License-Identifier: MIT
#include "lumora/shelltools/PreviewPicture.h"

#include "lumora/metadata/ImageInfo.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string_view>
#include <turbojpeg.h>

namespace {

bool fail(QString* error, const std::filesystem::path& file) {
    return ReportFailure(
        error,
        QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden.").arg(PathDisplayText(file)));
}

/// The whole file in one read; false when it cannot be opened or read (a folder, no access) or is larger
/// than any picture this shows.
bool readFile(const std::filesystem::path& file, QByteArray* bytes) {
    constexpr std::uintmax_t kMaxFileSize = 1024ULL * 1024 * 1024;
    std::error_code code;
    const std::uintmax_t size = std::filesystem::file_size(file, code);
    if (code || size > kMaxFileSize || !std::filesystem::is_regular_file(file, code)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    QByteArray content(static_cast<qsizetype>(size), Qt::Uninitialized);
    in.read(content.data(), static_cast<std::streamsize>(size));
    if (!in && !in.eof()) {
        return false;
    }
    // A file that shrank since its size was taken keeps what was there.
    content.truncate(static_cast<qsizetype>(in.gcount()));
    *bytes = std::move(content);
    return true;
}

bool isJpeg(const QByteArray& bytes) {
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}

/// Width and height from the JPEG frame header; false when the header cannot be read.
bool jpegSize(const QByteArray& bytes, QSize* size) {
    struct TCloser {
        void operator()(void* handle) const { tjDestroy(handle); }
    };
    const std::unique_ptr<void, TCloser> handle(tjInitDecompress());
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (!handle ||
        tjDecompressHeader3(handle.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
                            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colorspace) != 0) {
        return false;
    }
    *size = QSize(width, height);
    return true;
}

/// The smallest size that fills the fitted size in `box` both as it is and turned by a quarter.
QSize neededSize(QSize picture, QSize box) {
    const QSize upright = FittedSize(picture, box);
    const QSize turned = FittedSize(picture.transposed(), box).transposed();
    return upright.expandedTo(turned);
}

/// The EXIF orientation of the JPEG `bytes`; 1 (as stored) when they carry none.
int exifOrientation(const QByteArray& bytes) {
    TimgData metadata;
    metadata.ReadImageBytes(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                            false);
    if (!metadata.HasExif() || !metadata.Exif || metadata.Exif->FindTagIndex("Orientation") < 0) {
        return 1;
    }
    return metadata.Exif->TagInt("Orientation");
}

QImage toImage(const TJpegImage& decoded) {
    QImage image(decoded.Width(), decoded.Height(), QImage::Format_RGB888);
    const std::size_t rowBytes = static_cast<std::size_t>(decoded.Width()) * 3;
    const unsigned char* source = decoded.Pixels().data();
    for (int y = 0; y < decoded.Height(); ++y) {
        std::memcpy(image.scanLine(y), source + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    return image;
}

} // namespace

QSize FittedSize(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) {
        return {};
    }
    const double scale = std::min(static_cast<double>(box.width()) / picture.width(),
                                  static_cast<double>(box.height()) / picture.height());
    const int width = std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, box.width());
    const int height = std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, box.height());
    return {width, height};
}

bool LoadPreviewPicture(const std::filesystem::path& file, QSize box, QImage* picture, QString* error) {
    QByteArray bytes;
    if (!readFile(file, &bytes)) {
        return fail(error, file);
    }
    if (isJpeg(bytes)) {
        QSize size;
        TJpegImage decoded;
        if (!jpegSize(bytes, &size)) {
            return fail(error, file);
        }
        const QSize needed = neededSize(size, box);
        if (!decoded.LoadFromMemory(
                std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), needed.width(),
                needed.height()) ||
            decoded.Empty()) {
            return fail(error, file);
        }
        *picture = UprightPicture(toImage(decoded), exifOrientation(bytes));
        return true;
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true); // other formats with an orientation (TIFF) come upright as well
    QImage image = reader.read();
    if (image.isNull()) {
        return fail(error, file);
    }
    *picture = std::move(image);
    return true;
}

QImage UprightPicture(const QImage& picture, int orientation) {
    // Per orientation: mirror left to right first, then turn clockwise by quarter turns.
    struct TStep {
        bool Mirror;
        int QuarterTurns;
    };
    static constexpr std::array<TStep, 9> kSteps{{
        {false, 0}, // no orientation 0
        {false, 0},
        {true, 0},
        {false, 2},
        {true, 2},
        {true, 3},
        {false, 1},
        {true, 1},
        {false, 3},
    }};
    if (orientation < 1 || orientation > 8) {
        return picture;
    }
    const TStep step = kSteps[static_cast<std::size_t>(orientation)];
    return RotatedPicture(step.Mirror ? picture.mirrored(true, false) : picture, step.QuarterTurns);
}

QImage FitPicture(const QImage& picture, QSize box) {
    const QSize fitted = FittedSize(picture.size(), box);
    if (fitted.isEmpty()) {
        return {};
    }
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage RotatedPicture(const QImage& picture, int quarterTurns) {
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0) {
        return picture;
    }
    return picture.transformed(QTransform().rotate(90.0 * turns), Qt::FastTransformation);
}
