// SPDX-License-Identifier: MIT
#include "lumora/shelltools/PreviewPicture.h"

#include "lumora/imaging/PhotoPicture.h"
#include "support/ErrorReport.h"
#include "support/FileWriter.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// Builds the German message with the file's display text and returns whatever ReportFailure
// returns.
bool fail(QString* error, const std::filesystem::path& file) {
    return ReportFailure(
        error,
        QStringLiteral("Die Datei \"%1\" kann nicht als Bild gelesen werden.").arg(PathDisplayText(file)));
}

/// The smallest size that fills the fitted size in `box` both as it is and turned by a quarter.
QSize neededSize(QSize picture, QSize box) {
    // For a 4000x3000 photo and a 100x200 box, the upright fit is 100x75. Turned, 3000x4000 fits
    // as 100x133, which is 133x100 back in upright terms. So 133x100 is decoded.
    const QSize upright = FittedSize(picture, box);
    const QSize turned = FittedSize(picture.transposed(), box).transposed();
    return upright.expandedTo(turned);
}

} // namespace

QSize FittedSize(QSize picture, QSize box) {
    if (picture.isEmpty() || box.isEmpty()) {
        return {};
    }
    // The smaller ratio wins, so both sides end up inside the box.
    const double scale = std::min(static_cast<double>(box.width()) / picture.width(),
                                  static_cast<double>(box.height()) / picture.height());
    // The lower bound keeps a thin picture visible: 10000x1 in 100x100 rounds its height from 0.01
    // to 0, then clamps to 1. The upper bound keeps rounding from crossing the box.
    const int width = std::clamp(static_cast<int>(std::lround(picture.width() * scale)), 1, box.width());
    const int height = std::clamp(static_cast<int>(std::lround(picture.height() * scale)), 1, box.height());
    return {width, height};
}

bool LoadPreviewPicture(const std::filesystem::path& file, QSize box, QImage* picture, QString* error) {
    // Decoded large enough for the window in either orientation: the preview's buttons turn it.
    TPhotoPicture photo;
    // The decode size depends on facts known only after Read. The photo's own errors are dropped,
    // and either failure gives the one message from fail.
    if (!photo.Read(file, nullptr) ||
        !photo.DecodeUpright(neededSize(photo.Facts().Upright(), box), picture, nullptr)) {
        return fail(error, file);
    }
    return true;
}

QImage FitPicture(const QImage& picture, QSize box) {
    const QSize fitted = FittedSize(picture.size(), box);
    if (fitted.isEmpty()) {
        return {};
    }
    // Ignoring the aspect ratio is harmless, since the fitted size already keeps it.
    // FastTransformation gives nearest neighbour.
    return picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QImage RotatedPicture(const QImage& picture, int quarterTurns) {
    // Any count is brought to 0 to 3 clockwise turns: -1 gives 3, and 5 gives 1.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0) {
        return picture;
    }
    return picture.transformed(QTransform().rotate(90.0 * turns), Qt::FastTransformation);
}
