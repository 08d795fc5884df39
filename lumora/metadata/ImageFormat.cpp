// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImageFormat.h"

#include <algorithm>
#include <array>

namespace {

// One row per format: the German list text and whether the format counts as raw.
struct TFormatName {
    TImageFormat Format;
    std::string_view Text;
    bool Raw;
};

// Unknown comes first because nameOf falls back to the front row: any value missing from the table
// gets an empty text and is not raw.
constexpr std::array<TFormatName, 19> kFormatNames{{
    {TImageFormat::Unknown, "", false},           {TImageFormat::Jpeg, "JPEG-Datei", false},
    {TImageFormat::Tiff, "TIFF-Datei", false},    {TImageFormat::Cr2, "RAW-Datei (CR2)", true},
    {TImageFormat::Cr3, "RAW-Datei (CR3)", true}, {TImageFormat::Nef, "RAW-Datei (NEF)", true},
    {TImageFormat::Nrw, "RAW-Datei (NRW)", true}, {TImageFormat::Arw, "RAW-Datei (ARW)", true},
    {TImageFormat::Sr2, "RAW-Datei (SR2)", true}, {TImageFormat::Dng, "RAW-Datei (DNG)", true},
    {TImageFormat::Orf, "RAW-Datei (ORF)", true}, {TImageFormat::Rw2, "RAW-Datei (RW2)", true},
    {TImageFormat::Pef, "RAW-Datei (PEF)", true}, {TImageFormat::Srw, "RAW-Datei (SRW)", true},
    {TImageFormat::Raf, "RAW-Datei (RAF)", true}, {TImageFormat::Raw, "RAW-Datei", true},
    {TImageFormat::Heic, "HEIC-Datei", false},    {TImageFormat::Heif, "HEIF-Datei", false},
    {TImageFormat::Avif, "AVIF-Datei", false},
}};

// A linear search over 19 rows. Order only matters for the front row, which is the fallback.
const TFormatName& nameOf(TImageFormat format) {
    const auto it = std::find_if(kFormatNames.begin(), kFormatNames.end(),
                                 [format](const TFormatName& row) { return row.Format == format; });
    return it != kFormatNames.end() ? *it : kFormatNames.front();
}

// HEIF brands of HEVC-coded images and image sequences.
constexpr std::array<std::uint32_t, 6> kHeicBrands{FourCc("heic"), FourCc("heix"), FourCc("heim"),
                                                   FourCc("heis"), FourCc("hevc"), FourCc("hevx")};
// formatOfBrand tests these before kHeicBrands; the two lists share no brand, so the order changes
// no result.
constexpr std::array<std::uint32_t, 2> kAvifBrands{FourCc("avif"), FourCc("avis")};
// The structural brands of HEIF that name no codec.
constexpr std::array<std::uint32_t, 2> kHeifBrands{FourCc("mif1"), FourCc("msf1")};

// A template, so brand lists of different lengths share one search.
template <std::size_t N>
bool isOneOf(std::uint32_t brand, const std::array<std::uint32_t, N>& brands) {
    return std::find(brands.begin(), brands.end(), brand) != brands.end();
}

// Maps a single brand to a codec-specific format: "heix" gives Heic, "avis" gives Avif, "crx "
// gives Cr3. The structural brands "mif1" and "msf1" give Unknown here, which lets FormatOfBrands
// treat them apart.
TImageFormat formatOfBrand(std::uint32_t brand) {
    if (brand == FourCc("crx ")) {
        return TImageFormat::Cr3;
    }
    if (isOneOf(brand, kAvifBrands)) {
        return TImageFormat::Avif;
    }
    if (isOneOf(brand, kHeicBrands)) {
        return TImageFormat::Heic;
    }
    return TImageFormat::Unknown;
}

} // namespace

std::string_view FormatTypeName(TImageFormat format) {
    return nameOf(format).Text;
}

bool IsRawFormat(TImageFormat format) {
    return nameOf(format).Raw;
}

TContainerKind ContainerKindOf(std::string_view head) {
    // Only two bytes are compared, so a head shorter than kSniffBytes is fine. A head too short
    // for a magic simply does not match it.
    if (head.starts_with("\xFF\xD8")) {
        return TContainerKind::Jpeg;
    }
    // The explicit length 4 keeps the NUL byte as part of the magic. A plain literal would end at
    // the NUL and compare only three bytes.
    if (head.starts_with(std::string_view("II*\0", 4)) || head.starts_with(std::string_view("MM\0*", 4))) {
        return TContainerKind::Tiff;
    }
    // These differ from the TIFF magic in bytes 2 and 3, so testing the TIFF magic first never
    // hides them.
    if (head.starts_with("IIRO") || head.starts_with("IIRS") || head.starts_with("MMOR")) {
        return TContainerKind::Orf;
    }
    if (head.starts_with(std::string_view("IIU\0", 4))) {
        return TContainerKind::Rw2;
    }
    if (head.starts_with("FUJIFILMCCD-RAW ")) {
        return TContainerKind::Raf;
    }
    // A box begins with its 4-byte size, so "ftyp" sits at bytes 4 to 7. Fewer than 8 bytes cannot
    // belong to this family.
    if (head.size() >= 8 && head.substr(4, 4) == "ftyp") {
        return TContainerKind::IsoBmff;
    }
    return TContainerKind::Unknown;
}

TImageFormat FormatOfBrands(std::uint32_t majorBrand, std::span<const std::uint32_t> compatible) {
    // A codec-naming major brand decides on its own. Major "crx " gives Cr3 whatever the
    // compatible list holds.
    const TImageFormat major = formatOfBrand(majorBrand);
    if (major != TImageFormat::Unknown) {
        return major;
    }
    // A structural major brand ("mif1") leaves the codec to the compatible brands; other major brands
    // (videos, for instance) make no image, whatever they are compatible with.
    if (!isOneOf(majorBrand, kHeifBrands)) {
        return TImageFormat::Unknown;
    }
    // AVIF is tried before HEIC, so a "mif1" file compatible with both "heic" and "avif" is Avif.
    // With neither brand present it is plain Heif.
    for (const TImageFormat wanted : {TImageFormat::Avif, TImageFormat::Heic}) {
        if (std::any_of(compatible.begin(), compatible.end(),
                        [wanted](std::uint32_t brand) { return formatOfBrand(brand) == wanted; })) {
            return wanted;
        }
    }
    return TImageFormat::Heif;
}
