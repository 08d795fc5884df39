// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// The families of photo files the image list can show, by the file name's extension in any case.
enum class TPhotoFamily {
    None, ///< no photo extension
    Jpeg, ///< .jpg, .jpeg, .jpe
    Raw,  ///< camera raw: .cr2 .cr3 .nef .nrw .arw .sr2 .dng .orf .rw2 .pef .srw .raf
    Heif, ///< .heic, .heif, .hif, .avif
    Tiff  ///< .tif, .tiff
};

/// The family of the file `fileName` (a name or a path; only the part after the last '/' counts).
TPhotoFamily PhotoFamilyOfName(std::string_view fileName);

/// The extensions of the family `family`, lower case and without the dot (for raw files in the order a
/// companion is looked for).
std::vector<std::string_view> PhotoExtensions(TPhotoFamily family);

/// Which families a read-in lists. JPEG files are always listed; the others only when asked for, so that
/// by default the list holds exactly the JPEG files it always did.
struct TListedTypes {
    bool Raw = false;
    bool Heif = false;
    bool Tiff = false;

    bool Lists(TPhotoFamily family) const;
    bool ListsName(std::string_view fileName) const { return Lists(PhotoFamilyOfName(fileName)); }

    /// The list as written on the command line and in the settings file: "jpeg", then "raw", "heic" and
    /// "tiff" as chosen, separated by commas.
    std::string Text() const;
    /// Reads such a list (any order and case, blanks around the words allowed, "heif" and "avif" for
    /// "heic", "tif" for "tiff"); nothing for an empty list or an unknown word.
    static std::optional<TListedTypes> Parse(std::string_view text);

    bool operator==(const TListedTypes&) const = default;
};

/// The raw file beside the JPEG file `jpeg` that forms a pair with it: same folder, same name before the
/// extension (exactly), a raw extension in lower or upper case, a regular file. The first found in the
/// order of kRawExtensions; nothing for a file that is no JPEG or has no such neighbour.
std::optional<std::filesystem::path> RawCompanionOf(const std::filesystem::path& jpeg);

/// The raw companions of a read-in's JPEG files, by the JPEG's index in the files left (see PairRawWithJpeg).
using TRawCompanions = std::unordered_map<std::size_t, std::filesystem::path>;

/// Pairs the files `files` found by a read-in: a raw file whose JPEG (same folder, same name before the
/// extension) is among the files leaves the list and becomes that JPEG's companion. The order of the files
/// left stays. A JPEG takes one raw file; a second raw file of the same name stays in the list.
TRawCompanions PairRawWithJpeg(std::vector<std::filesystem::path>& files);
