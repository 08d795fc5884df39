// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

/// The kind of an image file, decided by its content (magic bytes, file-type brands, TIFF tags); the
/// extension only tells apart families that share one layout (NEF and NRW, ARW and SR2).
enum class TImageFormat {
    Unknown,
    Jpeg,
    Tiff,
    Cr2,
    Cr3,
    Nef,
    Nrw,
    Arw,
    Sr2,
    Dng,
    Orf,
    Rw2,
    Pef,
    Srw,
    Raf,
    Raw, ///< a TIFF-structured camera raw file of another maker
    Heic,
    Heif, ///< HEIF with an other codec than HEVC
    Avif,
};

/// What a file's container says beside its Exif data.
struct TContainerFacts {
    TImageFormat Format = TImageFormat::Unknown;
    /// The full picture size from the format's own source (0 when it gives none, and for JPEG files,
    /// whose size the Exif directory tells): TIFF and TIFF-based raw files see `TiffFullSize`, RAF its raw
    /// directory, CR3 the Exif directory's PixelX/YDimension or else IFD0's size, HEIF and AVIF the
    /// "ispe" property of the primary item.
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    std::uint32_t PrimaryItem = 0; ///< HEIF and AVIF: the id of the item that is the picture
};

/// The German text of the list's "Typ" cell: "JPEG-Datei", "RAW-Datei (CR2)", "HEIC-Datei", ...
std::string_view FormatTypeName(TImageFormat format);
/// True for the camera raw formats.
bool IsRawFormat(TImageFormat format);

/// The layout family that the first bytes of a file announce.
enum class TContainerKind {
    Unknown,
    Jpeg,    ///< FF D8
    Tiff,    ///< "II*\0" or "MM\0*" (plain TIFF, CR2, NEF, ARW, DNG, PEF, SRW, ...)
    Orf,     ///< "IIRO", "IIRS" or "MMOR": TIFF with Olympus's own magic number
    Rw2,     ///< "IIU\0": TIFF with Panasonic's own magic number
    Raf,     ///< "FUJIFILMCCD-RAW "
    IsoBmff, ///< an "ftyp" box first (HEIC, HEIF, AVIF, CR3, and videos)
};

/// Bytes a caller should give ContainerKindOf.
inline constexpr std::size_t kSniffBytes = 16;
/// The family that the first bytes of a file announce.
TContainerKind ContainerKindOf(std::string_view head);

/// The image format that the brands of an "ftyp" box name (major brand first, then the compatible ones);
/// Unknown for brands of other files such as videos.
TImageFormat FormatOfBrands(std::uint32_t majorBrand, std::span<const std::uint32_t> compatible);

/// The four characters of a box type or brand as a big-endian number.
constexpr std::uint32_t FourCc(const char (&text)[5]) {
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}
