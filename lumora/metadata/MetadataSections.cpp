// SPDX-License-Identifier: MIT
#include "lumora/metadata/MetadataSections.h"

#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/IptcData.h"
#include "lumora/metadata/ValueRendering.h"

namespace {

std::string tagLine(const TTagEntry& record) {
    std::string line;
    line.reserve(record.Caption.size() + 3 + record.Display.size());
    line.append(record.Caption).append(" = ").append(record.Display);
    return line;
}

} // namespace

std::vector<TMetadataSection> MetadataSections(TimgData& image) {
    std::vector<TMetadataSection> sections;
    TImageInfo* exif = image.Exif.get();
    if (image.HasExif() && exif != nullptr) {
        TMetadataSection general{TSectionKind::General, {}};
        TTagEntry record;
        exif->ResetTagCursor();
        while (exif->NextTag(0, record)) {
            general.Lines.push_back(tagLine(record));
        }
        sections.push_back(std::move(general));
        if (exif->HasMakerNote) {
            TMetadataSection maker{TSectionKind::Maker, {}};
            exif->ResetTagCursor();
            while (exif->NextTag(1, record)) {
                maker.Lines.push_back(tagLine(record));
            }
            sections.push_back(std::move(maker));
        }
    }
    if (image.HasThumbnail()) {
        TMetadataSection thumbnail{TSectionKind::Thumbnail, {}};
        exif->ReadThumbnailDirectory();
        exif->ResetThumbCursor();
        TTagEntry record;
        while (exif->NextThumbTag(0, record)) {
            thumbnail.Lines.push_back(tagLine(record));
        }
        sections.push_back(std::move(thumbnail));
    }
    if (image.CommentSection != nullptr) {
        sections.push_back({TSectionKind::Comment, {image.CommentText()}});
    }
    if (image.IptcSection != nullptr && image.Iptc != nullptr) {
        sections.push_back({TSectionKind::Iptc, image.Iptc->IptcLines(image.IptcSection->Bytes)});
    }
    return sections;
}

std::string SummaryText(const TimgData& image) {
    return image.Exif != nullptr ? image.Exif->Summary() : std::string();
}

std::string_view ViewerHeading(TSectionKind kind) {
    switch (kind) {
    case TSectionKind::General:
        return "Allgemeine-Informationen:";
    case TSectionKind::Maker:
        return "Hersteller-Informationen:";
    case TSectionKind::Thumbnail:
        return "Vorschaubild-Informationen:";
    case TSectionKind::Comment:
        return "Kommentar:";
    case TSectionKind::Iptc:
        return "IPTC-Informationen:";
    }
    return {};
}

std::vector<std::string> ImageListCells(const TimgData& image) {
    if (!image.HasExif() || image.Exif == nullptr) {
        return {"-", "-", "-", "-", "-"};
    }
    const TImageInfo& exif = *image.Exif;
    const std::string& dateTime = exif.DateTime;
    // Pieces of "yyyy:mm:dd hh:mm:ss" (positions from 1: day 9-10, month 6-7, year 1-4, time from 11).
    const auto piece = [&dateTime](std::size_t from1, std::size_t count) {
        return from1 - 1 < dateTime.size() ? dateTime.substr(from1 - 1, count) : std::string();
    };
    // Other formats than JPEG state their full size in their own structures (see TContainerFacts).
    const TContainerFacts& container = image.Container;
    const std::string resolution =
        container.Width > 0 && container.Height > 0
            ? std::to_string(container.Height) + "x" + std::to_string(container.Width)
            : exif.TagFirstValue("ExifImageLength") + "x" + exif.TagFirstValue("ExifImageWidth");
    return {resolution, piece(9, 2) + "." + piece(6, 2) + "." + piece(1, 4), piece(11, 9),
            TrimText(exif.CameraModel), TrimText(exif.CameraMake)};
}
