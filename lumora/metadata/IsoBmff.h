// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/ImageFormat.h"
#include "lumora/metadata/RandomSource.h"

#include <array>
#include <cstdint>
#include <vector>

/// What a walk over the boxes of an ISO base media file (HEIC, HEIF, AVIF, CR3) finds, without reading
/// any coded picture data. Offsets are file offsets.
struct TIsoLayout {
    TImageFormat Format = TImageFormat::Unknown; ///< named by the "ftyp" brands; Unknown for videos

    // HEIF and AVIF: the "meta" box.
    std::uint32_t PrimaryItem = 0; ///< "pitm": the item that is the picture (0: none named)
    std::int64_t Width = 0;        ///< "ispe" property of the primary item: the coded picture size
    std::int64_t Height = 0;
    /// The bytes of the "Exif" item, in order ("iloc" extents in the file or in "idat"). They start with
    /// a four-byte big-endian offset from their fifth byte to the TIFF header.
    std::vector<TByteRange> ExifExtents;

    // CR3: the boxes of Canon's "uuid" box in "moov".
    std::array<TByteRange, 4>
        CanonMetadata{};              ///< payloads of CMT1 (IFD0), CMT2 (Exif), CMT3 (maker note), CMT4 (GPS)
    std::vector<TByteRange> Previews; ///< the JPEG streams of the THMB and PRVW boxes
};

/// Walks the boxes of source. Every box must lie inside its parent; counts of boxes, items, extents and
/// properties are capped, so crafted files cannot make the walk long.
TIsoLayout ScanIsoBmff(TRandomSource& source);
