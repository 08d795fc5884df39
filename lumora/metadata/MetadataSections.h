// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TimgData;

/// The sections in which the viewer and the reports show an image's metadata, in their fixed order.
enum class TSectionKind { General, Maker, Thumbnail, Comment, Iptc };

struct TMetadataSection {
    TSectionKind Kind;
    std::vector<std::string> Lines; ///< "Caption = Display"; the comment as one entry
};

/// Every present section of an image after ReadImageFile: general tags (HasExif), maker tags (HasExif
/// and HasMakerNote), thumbnail tags (HasThumbnail; reads the thumbnail directory), comment, IPTC lines.
/// Call once per read image (the thumbnail directory is appended again on every call).
std::vector<TMetadataSection> MetadataSections(TimgData& image);

/// The summary text (CR LF between lines); empty for an image without Exif data.
std::string SummaryText(const TimgData& image);

/// The EXIF viewer's heading of a section ("Allgemeine-Informationen:" ...).
std::string_view ViewerHeading(TSectionKind kind);

/// Cells 4 to 8 of the image list row: resolution (height "x" width: the first value of each Exif size
/// tag for JPEG files, the container's full size for the other formats when it states one),
/// recording date dd.mm.yyyy,
/// recording time with its leading blank, model, maker; each "-" for an image without Exif data.
std::vector<std::string> ImageListCells(const TimgData& image);
