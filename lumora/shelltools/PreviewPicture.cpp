// SPDX-License-Identifier: MIT
#include "lumora/shelltools/PreviewPicture.h"

#include "lumora/imaging/UprightDecoder.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string_view>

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

/// The smallest size that fills the fitted size in `box` both as it is and turned by a quarter.
QSize neededSize(QSize picture, QSize box) {
    const QSize upright = FittedSize(picture, box);
    const QSize turned = FittedSize(picture.transposed(), box).transposed();
    return upright.expandedTo(turned);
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
        // Decoded large enough for the window in either orientation: the preview's buttons turn it.
        const std::string_view jpeg(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        TJpegFacts facts;
        if (!ReadJpegFacts(jpeg, &facts) ||
            !DecodeUprightJpeg(jpeg, neededSize(facts.Upright(), box), picture, nullptr)) {
            return fail(error, file);
        }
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
