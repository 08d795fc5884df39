// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ExifCells.h"

#include "lumora/catalogue/MetadataText.h"
#include "lumora/metadata/ImgData.h"
#include "support/NativePath.h"

TExifCells ReadExifCells(const std::filesystem::path& path) {
    std::optional<std::chrono::system_clock::time_point> written;
    return ReadExifCells(path, written);
}

TExifCells ReadExifCells(const QString& path) {
    return ReadExifCells(NativePath(path));
}

TExifCells ReadExifCells(const std::filesystem::path& path,
                         std::optional<std::chrono::system_clock::time_point>& written) {
    const QString none = QStringLiteral("-");
    TExifCells cells{none, none, none, none, none};
    const auto reader = std::make_unique<TimgData>(255);
    reader->ReadImageFile(path.string(), TReadExtent::ExifOnly);
    // The reader names the file only once it found one that is no folder; only then its date is known.
    written = reader->FileName.empty() ? std::nullopt : std::optional(reader->FileDate);
    const TContainerFacts& container = reader->Container;
    cells.Format = container.Format;
    // A raw file's Exif size is often that of its preview: the container knows the picture's own size.
    const bool containerSize =
        container.Format != TImageFormat::Jpeg && container.Width > 0 && container.Height > 0;
    if (!reader->HasExif()) {
        if (containerSize) {
            cells.Resolution =
                QString::number(container.Height) + QLatin1Char('x') + QString::number(container.Width);
        }
        return cells;
    }
    // An Exif segment with a broken header still counts as EXIF data; its tag list is then empty.
    const TImageInfo* exif = reader->Exif.get();
    const auto text = [](const std::string& bytes) {
        return DecodeMetadataText(bytes);
    };
    // A size stored with two values (as some Kodak cameras do) shows its first.
    cells.Resolution =
        containerSize
            ? QString::number(container.Height) + QLatin1Char('x') + QString::number(container.Width)
            : (exif ? text(exif->TagFirstValue("ExifImageLength")) : QString()) + QLatin1Char('x') +
                  (exif ? text(exif->TagFirstValue("ExifImageWidth")) : QString());
    const QString dateTime = exif ? text(exif->DateTime) : QString();
    cells.Date = CutExifDate(dateTime);
    cells.Time = CutExifTime(dateTime);
    cells.Model = exif ? text(exif->CameraModel).trimmed() : QString();
    cells.Maker = exif ? text(exif->CameraMake).trimmed() : QString();
    return cells;
}

QString CutExifDate(const QString& exifDateTime) {
    return exifDateTime.mid(8, 2) + QLatin1Char('.') + exifDateTime.mid(5, 2) + QLatin1Char('.') +
           exifDateTime.left(4);
}

QString CutExifTime(const QString& exifDateTime) {
    return exifDateTime.mid(10, 9);
}
