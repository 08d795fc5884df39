// SPDX-License-Identifier: MIT
#include "lumora/jobs/Placeholders.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/SafeNamePart.h"
#include "lumora/metadata/ImageInfo.h"
#include "lumora/metadata/ImgData.h"

#include <memory>

namespace {

using TInput = TPlaceholderInput;
using TValue = std::optional<QString>;

/// Text from the image goes in made safe for a name; an empty text leaves the token as written.
TValue imageText(const QString& text) {
    const QString value = text.trimmed();
    return value.isEmpty() ? TValue() : SafeNamePart(value);
}

TValue recordedAs(const TInput& input, const QString& format) {
    return input.Recorded ? TValue(input.Recorded->toString(format)) : TValue();
}

TValue longDate(const TInput& input) {
    return DottedDate(input.Now.date());
}

TValue shortDate(const TInput& input) {
    const QDate today = input.Now.date();
    return ZeroPadded(today.day(), 2) + u'.' + ZeroPadded(today.month(), 2) + u'.' +
           ZeroPadded(today.year() % 100, 2);
}

TValue year(const TInput& input) {
    return ZeroPadded(input.Now.date().year(), 4);
}

TValue clockTime(const TInput& input) {
    // The time separator of this system is the colon, which no file name may hold: a pattern with %Z
    // fails on every row, as it does on Windows.
    const QTime time = input.Now.time();
    return ZeroPadded(time.hour(), 2) + u':' + ZeroPadded(time.minute(), 2);
}

TValue recordedDate(const TInput& input) {
    // Without a correction the date is the cell exactly as listed.
    return imageText(input.TimeOffsetSeconds != 0 && input.Recorded
                         ? input.Recorded->toString(QStringLiteral("dd.MM.yyyy"))
                         : input.Row.Cells[CellExifDate]);
}

TValue maker(const TInput& input) {
    return imageText(input.Row.Cells[CellMaker]);
}

TValue model(const TInput& input) {
    return imageText(input.Row.Cells[CellModel]);
}

TValue resolution(const TInput& input) {
    return imageText(input.Row.Cells[CellResolution]);
}

// Hyphens, not colons: these names stay valid on every file system.
TValue recordedTime(const TInput& input) {
    return recordedAs(input, QStringLiteral("hh-mm-ss"));
}

TValue recordedMoment(const TInput& input) {
    return recordedAs(input, QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
}

TValue subSeconds(const TInput& input) {
    // The digits at its start: some cameras pad the text with blanks.
    const QString value = input.PhotoTags("SubSecTimeOriginal").trimmed();
    qsizetype digits = 0;
    while (digits < value.size() && value.at(digits) >= u'0' && value.at(digits) <= u'9') {
        ++digits;
    }
    return imageText(value.left(digits));
}

constexpr TPlaceholderSource kClock = TPlaceholderSource::Clock;
constexpr TPlaceholderSource kRow = TPlaceholderSource::Row;
constexpr TPlaceholderSource kPhoto = TPlaceholderSource::Photo;

const TPlaceholder kPlaceholders[] = {
    {"%DL", "Datum", "%DL (lang -> 01.01.2005)", "heutiges Datum, lang (31.12.2009)", kClock, &longDate},
    {"%DK", "Datum", "%DK (kurz -> 01.01.05)", "heutiges Datum, kurz (31.12.09)", kClock, &shortDate},
    {"%J", nullptr, "%J", "heutiges Jahr (2009)", kClock, &year},
    {"%Z", nullptr, "%Z", "Uhrzeit jetzt, hh:mm (mit Doppelpunkt: kein gültiger Dateiname)", kClock,
     &clockTime},
    {"%EXD", "Exif", "%EXD (Aufnahmedatum)", "Aufnahmedatum (15.08.2009)", kRow, &recordedDate},
    {"%EXM", "Exif", "%EXM (Hersteller)", "Hersteller der Kamera", kRow, &maker},
    {"%EXL", "Exif", "%EXL (Modell)", "Modell der Kamera", kRow, &model},
    {"%EXA", "Exif", "%EXA (Auflösung 800x600)", "Auflösung (800x600)", kRow, &resolution},
    {"%EXT", "Exif", "%EXT (Aufnahmezeit 14-35-07)", "Aufnahmezeit (14-35-07)", kRow, &recordedTime},
    {"%EXI", "Exif", "%EXI (Aufnahme 2009-12-31_14-35-07)", "Aufnahmedatum und -zeit (2009-12-31_14-35-07)",
     kRow, &recordedMoment},
    {"%EXS", "Exif", "%EXS (Sekundenbruchteile)", "Sekundenbruchteile der Aufnahmezeit (liest jedes Bild)",
     kPhoto, &subSeconds},
};

} // namespace

std::span<const TPlaceholder> Placeholders() {
    return kPlaceholders;
}

TPhotoTagReader PhotoTagsOf(const std::filesystem::path& file) {
    // Shared by the copies of the reader, so the file is read once whoever asks.
    const auto image = std::make_shared<std::unique_ptr<TimgData>>();
    return [file, image](const char* tagName) {
        if (!*image) {
            *image = std::make_unique<TimgData>(255);
            (*image)->ReadImageFile(file.string(), TReadExtent::ExifOnly);
        }
        const TimgData& read = **image;
        if (!read.HasExif() || !read.Exif) {
            return QString();
        }
        return DecodeMetadataText(read.Exif->TagFirstValue(tagName));
    };
}
