// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// One image a Multi-Picture index names (cameras append a large preview behind the photo this way).
struct TMpfImage {
    std::size_t Start = 0; ///< position in the file
    std::size_t Size = 0;  ///< bytes
};

/// The Multi-Picture index (the APP2 segment "MPF") of a JPEG file: where its images lie. Positions in the
/// index count from the index's own TIFF header, so they change when the photo before them changes size;
/// the index is written back with the new positions and sizes in place.
class TMpfIndex {
public:
    /// Reads the index of the first picture in `jpeg`. False when there is none or it cannot be read;
    /// every image it names (but the first, the photo itself) must lie behind the photo's end of image
    /// `photoEnd` and inside the file.
    bool Load(std::string_view jpeg, std::size_t photoEnd);

    /// The images, the photo itself first.
    [[nodiscard]] const std::vector<TMpfImage>& Images() const { return mImages; }

    /// Writes sizes and positions for images laid out anew into the index of `jpeg`, a file that starts
    /// with the photo (whose index must be at the same place within its segment as when loaded) followed
    /// by the other images at `images`' positions. False when `jpeg` holds no index of the loaded shape.
    bool Store(std::string& jpeg, const std::vector<TMpfImage>& images) const;

private:
    struct TEntryField {
        std::size_t SizeAt = 0;   ///< position of the size field, counted from the index's TIFF header
        std::size_t OffsetAt = 0; ///< position of the offset field, likewise
    };

    std::vector<TMpfImage> mImages;
    std::vector<TEntryField> mFields;
    bool mBigEndian = false;
    std::size_t mHeaderInSegment = 0; ///< where the TIFF header lies in the segment
};

/// True when the first picture in `jpeg` carries a Multi-Picture index (whether or not it can be read).
bool HasMpfIndex(std::string_view jpeg);

/// The position behind the end-of-image marker of the first picture in `jpeg`, walking its scans (and the
/// segments between them); std::string_view::npos when the picture does not end.
std::size_t JpegPictureEnd(std::string_view jpeg);
