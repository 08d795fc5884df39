// SPDX-License-Identifier: MIT
#include "lumora/metadata/MetadataSections.h"

#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/IptcData.h"
#include "lumora/metadata/ValueRendering.h"

namespace {

/// "Caption = Display" for every record of the group, in the list's order. Rendered straight from the
/// raw records: a full record per tag (value bytes and texts copied) cost more than the report's writing.
std::vector<std::string> tagLines(const TTagList& tags, std::uint32_t group) {
    std::vector<std::string> lines;
    for (std::size_t index = 0; index < tags.size(); ++index) {
        // Records of other groups are skipped. Group 0 gives the general section and group 1 the
        // maker section, so one list serves both.
        if (tags.GroupAt(index) != group) {
            continue;
        }
        const std::string_view caption = tags.CaptionAt(index);
        const std::string display = tags.DisplayAt(index);
        std::string& line = lines.emplace_back();
        // The reserve is exact: caption, the three characters of " = ", then the display text.
        line.reserve(caption.size() + 3 + display.size());
        line.append(caption).append(" = ").append(display);
    }
    return lines;
}

} // namespace

std::vector<TMetadataSection> MetadataSections(TimgData& image) {
    std::vector<TMetadataSection> sections;
    TImageInfo* exif = image.Exif.get();
    if (image.HasExif() && exif != nullptr) {
        sections.push_back({TSectionKind::General, tagLines(exif->Tags, 0)});
        // The maker section appears only when a maker table was applied, even if the list holds
        // other records.
        if (exif->HasMakerNote) {
            sections.push_back({TSectionKind::Maker, tagLines(exif->Tags, 1)});
        }
    }
    if (image.HasThumbnail()) {
        // The thumbnail directory is read only here, when the sections are requested, just before
        // its tags are listed from ThumbTags.
        exif->ReadThumbnailDirectory();
        sections.push_back({TSectionKind::Thumbnail, tagLines(exif->ThumbTags, 0)});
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

// The headings are fixed German texts, one per section kind. A value outside the enumeration falls
// through to an empty view.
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
        // A row without Exif still has five cells, each "-", so it lines up with filled rows.
        return {"-", "-", "-", "-", "-"};
    }
    const TImageInfo& exif = *image.Exif;
    const std::string& dateTime = exif.DateTime;
    // Pieces of "yyyy:mm:dd hh:mm:ss" (positions from 1: day 9-10, month 6-7, year 1-4, time from 11).
    const auto piece = [&dateTime](std::size_t from1, std::size_t count) {
        // From "2004:07:15 13:45:10" the date cell becomes "15.07.2004" and piece(11, 9) gives "
        // 13:45:10", separating space included. A shorter text yields shortened or empty pieces
        // instead of an exception.
        return from1 - 1 < dateTime.size() ? dateTime.substr(from1 - 1, count) : std::string();
    };
    // Other formats than JPEG state their full size in their own structures (see TContainerFacts).
    const TContainerFacts& container = image.Container;
    // Height comes first: an image 1200 high and 1600 wide shows "1200x1600". The Exif fallback
    // also puts the length (height) first.
    const std::string resolution =
        container.Width > 0 && container.Height > 0
            ? std::to_string(container.Height) + "x" + std::to_string(container.Width)
            : exif.TagFirstValue("ExifImageLength") + "x" + exif.TagFirstValue("ExifImageWidth");
    return {resolution, piece(9, 2) + "." + piece(6, 2) + "." + piece(1, 4), piece(11, 9),
            TrimText(exif.CameraModel), TrimText(exif.CameraMake)};
}
