// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/EndInd.h"
#include "lumora/metadata/ExifTables.h"
#include "lumora/metadata/TagEntry.h"
#include "lumora/metadata/TagList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TimgData;

/// The Exif tags of one image (the `Exif` object of a `TimgData`). Its Buffer is the Exif segment
/// (JPEG: length bytes, "Exif\0\0", TIFF header at position 8) or the TIFF buffer (file offset 8 on).
class TImageInfo : public tEndInd {
public:
    /// buildCode: every caller passes 255 (all texts and lists built).
    explicit TImageInfo(TimgData& parent, int buildCode = 255);
    virtual ~TImageInfo() = default;
    TImageInfo(const TImageInfo&) = delete;
    TImageInfo& operator=(const TImageInfo&) = delete;

    [[nodiscard]] TimgData& Parent() const { return *mParent; }
    /// The Exif data this object was created for (Buffer may be switched to a maker note meanwhile).
    [[nodiscard]] std::string_view ExifData() const { return mExifData; }
    /// Sets Buffer and ExifData to the segment (or TIFF) bytes.
    void SetExifData(std::string_view bytes, bool bigEndian);

    /// The tags of the image's directories (maker tags as group 1); rendered when first looked at.
    TTagList Tags;
    /// The tags of the thumbnail directory (after ReadThumbnailDirectory).
    TTagList ThumbTags;

    std::string CameraMake;  ///< at most 32 characters
    std::string CameraModel; ///< at most 40 characters
    std::string DateTime;    ///< "YYYY:MM:DD HH:MM:SS" as stored (DateTimeOriginal when present)
    std::string ExifVersion; ///< raw bytes, at most 6

    int Width = 0;
    int Height = 0;
    std::int64_t WidthPos = 0;  ///< position of the value field of the last width entry
    std::int64_t HeightPos = 0; ///< position of the value field of the last height entry
    std::uint16_t WidthFormat = 0;
    std::uint16_t HeightFormat = 0;

    int FlashValue = 0;
    std::string_view MakerNoteRaw; ///< the maker note's bytes inside the Exif data
    std::int64_t MakerNotePos = 0; ///< position of the maker note's value in Buffer
    bool HasMakerNote = false;     ///< a maker table was applied

    std::string UserComment;
    std::int64_t UserCommentPos = 0;
    std::int64_t UserCommentLength = 0;
    std::int64_t DateTimePos = 0;
    std::int64_t DateTimeOriginalPos = 0;
    std::int64_t DateTimeDigitizedPos = 0;

    std::int64_t ThumbStart = 0; ///< TIFF offset of the thumbnail directory, 0 = none yet
    std::int64_t ThumbLength = 0;
    int ThumbCompression = 0;

    bool FromTiff = false; ///< the tags come from a TIFF file
    /// Buffer position of TIFF offset 0: 8 in a JPEG Exif segment; in a TIFF file's buffer minus the file
    /// offset the buffer starts at.
    std::int64_t OffsetBase = 8;

    /// Reads one directory at buffer position start; TIFF offsets in it are turned into positions by
    /// adding base; limit is the end of the usable data. Sub-directories are read depth first. Values are
    /// kept as raw records and rendered when asked for, so no value decides which tags exist.
    void ReadDirectory(std::int64_t start, std::int64_t base, TDirKind kind, std::int64_t limit);
    /// Reads the directory at TIFF offset ThumbStart into ThumbTags (again on every call).
    void ReadThumbnailDirectory();
    /// Appends a copy of the record; records with TagNo 0 are not appended.
    void AddTag(const TTagEntry& record);
    void AddTag(TTagEntry&& record);
    void AddThumbTag(const TTagEntry& record);
    void AddThumbTag(TTagEntry&& record);
    /// Writes new sizes into the parent's Exif segment at WidthPos/HeightPos (see the writer).
    void PatchImageSize(int newHeight, int newWidth);

    /// Work allowance of one read: every directory entry and value byte costs. Returns false once the
    /// allowance of this image is spent; readers then stop, so crafted files cannot make reading slow
    /// or large (no real image comes near the limit, which scales with the size of the Exif data).
    bool SpendWork(std::size_t amount);

    // Queries.
    [[nodiscard]] virtual int FindTagIndex(std::string_view name) const;
    [[nodiscard]] virtual std::string TagValue(std::string_view name) const;
    /// Display text of only the first value of the tag (a size stored as two SHORTs shows its first).
    [[nodiscard]] std::string TagFirstValue(std::string_view name) const;
    [[nodiscard]] TTagEntry TagRecord(std::string_view name) const;
    [[nodiscard]] double TagFloat(std::string_view name) const;
    [[nodiscard]] int TagInt(std::string_view name) const;
    /// Summary lines separated by CR LF.
    [[nodiscard]] std::string Summary() const;
    /// Adds FocalLengthin35mmFilm computed from the focal plane resolution when the image lacks it.
    void Compute35mm();

    // Rendering in this object's current byte order.
    [[nodiscard]] std::int32_t BytesToInt(std::string_view bytes) const;
    [[nodiscard]] double ValueAsFloat(std::string_view raw, std::uint16_t format) const;
    [[nodiscard]] std::string FormatComponents(std::string_view raw, std::uint16_t format,
                                               std::string_view valueList, std::string_view pattern) const;

private:
    void readDirectoryGuarded(std::int64_t start, std::int64_t base, TDirKind kind, std::int64_t limit,
                              int depth);
    void readSubDirectory(std::int64_t start, std::int64_t base, TDirKind kind, std::int64_t limit,
                          int depth);

    TimgData* mParent;
    std::string_view mExifData;
    std::size_t mWorkLeft = 0;
    std::vector<std::int64_t> mVisited; ///< directory starts read in the current pass
};
