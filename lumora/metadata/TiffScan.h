// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/ImageFormat.h"
#include "lumora/metadata/RandomSource.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One image of a TIFF structure (a directory of the directory chain or a SubIFD), as far as the reader
/// needs it. Sizes and numbers are 0 when the directory does not hold them.
struct TTiffImage {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::int64_t Compression = 0;
    std::int64_t SubfileType = 0;
    std::int64_t CropWidth = 0; ///< DNG DefaultCropSize: the size of the finished picture
    std::int64_t CropHeight = 0;
    TByteRange
        Jpeg; ///< the JPEG stream it holds (JPEGInterchangeFormat, or its one JPEG strip); none: 0 bytes
    bool RawData =
        false; ///< sensor data: colour filter array or linear raw, a raw compression, Canon's slices
};

/// What a walk over the directories of a TIFF-structured file finds, without reading its picture data.
/// Offsets are file offsets.
struct TTiffLayout {
    bool BigEndian = false;
    std::int64_t Ifd0 = 0;
    bool CanonSignature = false;            ///< "CR" behind the header, as Canon's CR2 files have
    std::vector<TTiffImage> Images;         ///< the directory chain first, then the SubIFDs as found
    std::vector<TByteRange> MetadataRanges; ///< tables and values the directory reader takes; IFD0's first
    std::string Make;                       ///< IFD0's Make as stored
    bool DngVersion = false;
    bool ExifDirectory = false;
    std::int64_t ExifWidth = 0; ///< PixelXDimension of the Exif directory
    std::int64_t ExifHeight = 0;
    TByteRange MakerNote;
    /// Panasonic's IFD0 tags 0x0002 to 0x0007 (RW2 only): sensor width and height, then its top, left,
    /// bottom and right borders.
    std::array<std::int64_t, 6> PanasonicSensor{};
    TByteRange PanasonicJpeg; ///< RW2 JpgFromRaw (0x002E): the embedded JPEG with the full Exif data
};

/// Walks the directories of the TIFF structure at the start of source: the directory chain, SubIFDs,
/// Exif, GPS and interoperability directories. Reads only directory tables and the few values it needs;
/// a chain loop, a deep tree or a crafted count ends the walk (bounded work per file). `panasonic`
/// reads IFD0's RW2 tags.
TTiffLayout ScanTiff(TRandomSource& source, bool panasonic);

/// The one stretch of the file the directory reader gets: IFD0's table and, nearest first, every
/// table and value it will read while the stretch stays within maxBytes. Data beyond is cut, as the
/// reader cuts any value that reaches past its buffer.
TByteRange MetadataWindow(const TTiffLayout& layout, std::int64_t maxBytes);

/// The format of a TIFF-structured file of the given family: ORF and RW2 by their magic number, CR2 by
/// its signature, DNG by its version tag, the other raw families by their sensor data and the camera
/// maker (the extension tells NEF from NRW and ARW from SR2); a file without sensor data is a TIFF.
TImageFormat TiffFormat(const TTiffLayout& layout, TContainerKind kind, std::string_view extension);

/// The full picture size (width, height): RW2 the sensor size inside its borders; DNG the main image's
/// DefaultCropSize; else the Exif directory's PixelX/YDimension; else the largest image directory.
std::pair<std::int64_t, std::int64_t> TiffFullSize(const TTiffLayout& layout, TImageFormat format);

/// The JPEG streams a TIFF-structured raw file embeds: the directories' JPEG images, RW2's JpgFromRaw
/// and the preview an Olympus maker note names.
std::vector<TByteRange> TiffPreviewCandidates(const TTiffLayout& layout, TRandomSource& source);
