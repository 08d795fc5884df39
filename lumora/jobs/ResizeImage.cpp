// SPDX-License-Identifier: MIT
#include "lumora/jobs/ResizeImage.h"

#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/JpegImage.h"
#include "support/FileWriter.h"
#include "support/SystemErrorText.h"

namespace {

bool failed(QString* error, const std::filesystem::path& file, const char* reason) {
    if (error != nullptr) {
        *error = QStringLiteral("Die Datei %1 %2.").arg(PathDisplayText(file), QString::fromUtf8(reason));
    }
    return false;
}

} // namespace

QSize ResizeTargetSize(TResizeChoice choice) {
    switch (choice) {
    case TResizeChoice::Size640x480:
        return {640, 480};
    case TResizeChoice::Size800x600:
        return {800, 600};
    case TResizeChoice::Size1024x768:
        break;
    }
    return {1024, 768};
}

bool ResizeImage(const std::filesystem::path& file, int quality, TResizeChoice size, QString* error) {
    const QSize target = ResizeTargetSize(size);
    TJpegImage picture;
    if (!picture.LoadFromFile(file.native(), target.width(), target.height(), TJpegDamage::Refuse)) {
        return failed(error, file, "ist kein lesbares JPEG-Bild");
    }
    TJpegImage resized = picture.Stretched(target.width(), target.height());
    resized.SetQuality(quality);
    TimgData writer;
    int errorNumber = 0;
    if (!writer.WriteJpegWithMetadata(resized, file.native(), true, file.native(), &errorNumber)) {
        if (error != nullptr) {
            *error = FileWriteErrorText(PathDisplayText(file), errorNumber);
        }
        return false;
    }
    return true;
}
