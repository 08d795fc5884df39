// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/EndInd.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The directories of an Exif segment the editor reaches.
enum class TExifDirectory : std::uint8_t {
    Image,    ///< IFD0, the photo's own directory
    Exif,     ///< the Exif directory IFD0 points to
    Thumbnail ///< IFD1, the directory of the embedded thumbnail
};

/// Tag numbers the editor's callers change.
enum TExifTag : std::uint16_t {
    exifImageWidth = 0x0100,
    exifImageLength = 0x0101,
    exifOrientation = 0x0112,
    exifThumbnailOffset = 0x0201, ///< JPEGInterchangeFormat
    exifThumbnailLength = 0x0202, ///< JPEGInterchangeFormatLength
    exifPixelXDimension = 0xA002,
    exifPixelYDimension = 0xA003,
};

/// Changes values of an Exif segment where they stand, so that everything else in it keeps its bytes and
/// its offsets (maker notes with offsets of their own stay readable). Only entries that exist are changed,
/// and only within their stored format; every read and write is checked against the segment's bounds.
class TExifEditor : private tEndInd {
public:
    TExifEditor() = default;
    // The reads point into the editor's own copy of the segment.
    TExifEditor(const TExifEditor&) = delete;
    TExifEditor& operator=(const TExifEditor&) = delete;

    /// Takes an Exif APP1 segment as a JPEG stream holds it: marker, length field, "Exif\0\0", the TIFF
    /// structure. False when the header or IFD0 cannot be read; the editor is then empty.
    bool Load(std::string_view segment);

    /// The first value of a SHORT or LONG entry; empty when the entry is missing, holds another format or
    /// no value, or its value lies outside the segment.
    [[nodiscard]] std::optional<std::uint32_t> Value(TExifDirectory directory, std::uint16_t tag) const;
    /// Overwrites the first value of a SHORT or LONG entry. False, with nothing changed, when Value() would
    /// be empty or a SHORT cannot hold `value`.
    bool SetValue(TExifDirectory directory, std::uint16_t tag, std::uint32_t value);

    /// The embedded JPEG thumbnail (IFD1's offset and length); empty when there is none or it does not lie
    /// completely inside the segment.
    [[nodiscard]] std::string_view Thumbnail() const;
    /// The largest thumbnail ReplaceThumbnail takes: the old one's room with the zero bytes behind it, up
    /// to the segment's largest size where it ends the segment, never reaching into anything else of the
    /// structure (a directory, a value such as a maker note). 0 when there is no thumbnail or its bytes
    /// hold something else too.
    [[nodiscard]] std::size_t ThumbnailRoom() const;
    /// Puts `jpeg` in place of the embedded thumbnail and records the new length. A thumbnail that ends
    /// the segment ends it afterwards too (the segment shrinks or grows); elsewhere the rest of the old
    /// one's bytes is cleared. False, with nothing changed, when there is no thumbnail or `jpeg` is larger
    /// than ThumbnailRoom().
    bool ReplaceThumbnail(std::string_view jpeg);

    /// The segment with every change, marker and length field included.
    [[nodiscard]] const std::string& Segment() const { return mSegment; }

private:
    struct TEntry {
        TExifDirectory Directory;
        std::uint16_t Tag;
        std::uint16_t Format;
        std::uint32_t Count;
        std::int64_t EntryPos;  ///< position of the entry's twelve bytes in the segment
        std::int64_t ValuePos;  ///< position of the value (or of the four bytes holding it) in the segment
        std::int64_t ValueSize; ///< bytes of the value
    };

    void readDirectory(TExifDirectory directory, std::int64_t tiffOffset);
    [[nodiscard]] const TEntry* find(TExifDirectory directory, std::uint16_t tag) const;
    [[nodiscard]] std::optional<std::uint32_t> tiffValue(TExifDirectory directory, std::uint16_t tag) const;
    /// Where the first header, directory, entry or value that reaches into [start, end) begins (start when
    /// one covers start itself); `end` when none does.
    [[nodiscard]] std::int64_t freeUntil(std::int64_t start, std::int64_t end) const;

    std::string mSegment;
    std::vector<TEntry> mEntries;
    std::vector<std::int64_t> mDirectoryStarts; ///< each directory is read once, whatever points to it
    std::vector<std::int64_t> mDirectorySizes;
};
