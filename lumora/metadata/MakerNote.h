// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class TImageInfo;

/// Where and how one maker directory is read.
struct TMakerLayout {
    std::span<const TTagRow> Table;
    std::int64_t Start = 0;        ///< maker-note byte where the directory starts
    std::int64_t OffsetBase = 0;   ///< added to a stored value offset to give its maker-note position
    std::optional<bool> BigEndian; ///< forced byte order (Fuji); the image's order when empty
};

/// Decodes the MakerNote tag of one image: picks the maker's table by the first five characters of the
/// camera maker and appends the known maker tags to the image's `Tags` as group 1. Created for one
/// MakerNote tag, after `MakerNoteRaw` and `MakerNotePos` are set.
class TmsInfo {
public:
    explicit TmsInfo(TImageInfo& info);

    /// True when a maker table was applied (the image's `HasMakerNote`).
    bool DecodeMakerNote();

    /// The layout the maker text and maker-note bytes call for; empty for makers without a table.
    [[nodiscard]] std::optional<TMakerLayout> ChooseLayout() const;

    /// The camera maker in upper case, set when a table was applied.
    std::string MakerUpper;

private:
    TImageInfo& mInfo;
    bool mFromTiff;
    /// Position of the maker note counted so that TIFF offset o lies at o + 8 for JPEG and TIFF input
    /// alike (a JPEG Exif segment has its TIFF header at 8; a TIFF buffer starts where its window of
    /// the file starts, see `TImageInfo::OffsetBase`).
    std::int64_t mMakerNotePos;
};

/// Reads one maker directory from `makerNote` (which lies at `makerNoteExifPos` of the image's Exif
/// data) into `info.Tags`. Entries are read only while they lie inside the maker note; a value that
/// reaches the end of the maker note is taken from the Exif data at the same place, cut at its end.
/// An error ends the directory and is reported as "Error Detected = " + message in the image's
/// `ErrorText`; the entries read before it stay.
void ReadMakerDirectory(TImageInfo& info, std::string_view makerNote, std::int64_t makerNoteExifPos,
                        const TMakerLayout& layout);
