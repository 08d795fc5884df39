// SPDX-License-Identifier: MIT
#include "lumora/metadata/TiffScan.h"

#include "lumora/metadata/EndInd.h"
#include "lumora/metadata/ExifTables.h"
#include "lumora/metadata/TagEntry.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

// Real files hold a handful of directories of some dozens of entries; these caps only stop crafted
// chains, trees and counts.
constexpr int kMaxDirectories = 256;
// Depth grows by one per SubIFD or pointer level; the guard refuses depth above this, so levels 0
// to 8 are read.
constexpr int kMaxDepth = 8;
// Shared by all directories of the file. A directory whose count exceeds what is left zeroes it
// and ends the walk of every later directory.
constexpr std::int64_t kMaxEntriesPerFile = 64 * 1024;
// At most this many SubIFD offsets are taken from one directory's SubIFDs entry; further ones are
// ignored.
constexpr std::size_t kMaxSubIfds = 16;
// Once MetadataRanges holds this many ranges, addRange drops the rest.
constexpr std::size_t kMaxRanges = 8192;
// A single value larger than this (a raw file's embedded JPEG stored as a tag, a private blob) is no
// metadata the reader shows; it stays out of the window.
constexpr std::int64_t kMaxValueBytes = 1024 * 1024;
// Each entry is tag (2 bytes), format (2), count (4) and value or value offset (4), as the loop
// below reads them.
constexpr std::int64_t kEntrySize = 12;
// Count, 40 entries and the next-directory offset: 2 + 480 + 4 = 486 bytes, enough for most tables
// in one read.
constexpr std::int64_t kUsualTableBytes = 2 + kEntrySize * 40 + 4;

// The Panasonic numbers 0x0002 to 0x0007 index PanasonicSensor 0 to 5 in the default case below.
enum : std::uint16_t {
    tagPanasonicFirst = 0x0002,
    tagPanasonicLast = 0x0007,
    tagPanasonicJpeg = 0x002E,
    tagSubfileType = 0x00FE,
    tagImageWidth = 0x0100,
    tagImageLength = 0x0101,
    tagCompression = 0x0103,
    tagPhotometric = 0x0106,
    tagMake = 0x010F,
    tagStripOffsets = 0x0111,
    tagStripByteCounts = 0x0117,
    tagSubIfds = 0x014A,
    tagJpegOffset = 0x0201,
    tagJpegLength = 0x0202,
    tagExifOffset = 0x8769,
    tagGpsInfo = 0x8825,
    tagMakerNote = 0x927C,
    tagExifImageWidth = 0xA002,
    tagExifImageLength = 0xA003,
    tagInteropOffset = 0xA005,
    tagDngVersion = 0xC612,
    tagDefaultCropSize = 0xC620,
    tagCanonSlices = 0xC640,
};

// Photometric values that mark a directory's image as sensor data.
constexpr std::int64_t kPhotometricCfa = 32803;
constexpr std::int64_t kPhotometricLinearRaw = 34892;
// Raw compressions of Nikon, Sony and Pentax; JPEG compressions (old and new style).
constexpr std::array<std::int64_t, 3> kRawCompressions{34713, 32767, 65535};
constexpr std::array<std::int64_t, 2> kJpegCompressions{6, 7};

/// Where a directory sits in the tree: which fields it fills and whether the directory reader reads it.
enum class TRole { Ifd0, Chain, SubImage, Exif, Gps, Interop };

/// A directory table as read from the file.
struct TTable {
    std::int64_t Offset = 0; ///< file offset of the table
    // May hold fewer bytes than the table when the file ends early.
    std::string Bytes;
    tEndInd Reader; ///< over Bytes
};

// One decoded directory entry. ByteCount is Count times the format's component width, and is 0 for
// a format with no known width.
struct TEntry {
    std::uint16_t Tag = 0;
    std::uint16_t Format = 0;
    std::int64_t Count = 0;
    std::int64_t ByteCount = 0;
    std::int64_t ValuePos = 0; ///< file offset of the value (inside the table when it fits in 4 bytes)
};

// Walks the directory tree recursively into one TTiffLayout. mVisited, mDirectories and
// mEntriesLeft span the whole walk, so the loop guards and caps hold across the chain, SubIFDs and
// pointer directories alike. One scanner serves one Scan.
class TTiffScanner {
public:
    TTiffScanner(TRandomSource& source, TTiffLayout& layout, bool panasonic)
        : mSource(source), mLayout(layout), mPanasonic(panasonic) {}

    void Scan() {
        // Anything but "MM" reads as little-endian. This must be set before the IFD0 offset is
        // read.
        mLayout.BigEndian = mSource.Read(0, 2) == "MM";
        mLayout.CanonSignature = mSource.Read(8, 2) == "CR";
        const std::int64_t stored = static_cast<std::int64_t>(unsigned32(4));
        // An IFD0 offset of 0 reads IFD0 right behind the header, as in an Exif segment.
        mLayout.Ifd0 = stored == 0 ? 8 : stored;
        std::int64_t next = mLayout.Ifd0;
        // Follows the chain through each directory's next offset. The walk ends on 0, on the
        // directory cap, or when a visited offset makes scanDirectory return 0.
        for (bool first = true; next > 0 && mDirectories < kMaxDirectories; first = false) {
            next = scanDirectory(next, first ? TRole::Ifd0 : TRole::Chain, 0);
        }
    }

private:
    std::uint64_t unsigned32(std::int64_t pos) { return mSource.Unsigned(pos, 4, mLayout.BigEndian); }

    /// The unsigned number of width bytes at file offset pos: from the directory table when it lies
    /// there (no further read of the file), else from the file.
    std::uint64_t unsignedAt(const TTable& table, std::int64_t pos, int width) {
        // A negative or past-the-end table position fails Contains and falls back to reading the
        // file.
        const std::int64_t inTable = pos - table.Offset;
        if (table.Reader.Contains(inTable, width)) {
            return UnsignedFromBytes(table.Reader.Bytes(inTable, width), mLayout.BigEndian);
        }
        return mSource.Unsigned(pos, width, mLayout.BigEndian);
    }

    /// Element i of a numeric value (BYTE, SHORT, LONG; RATIONAL as its whole quotient).
    std::int64_t number(const TTable& table, const TEntry& entry, std::int64_t i) {
        const int width = BytesPerComponent(entry.Format);
        // An index outside the count, or a format of unknown width, yields 0.
        if (i < 0 || i >= entry.Count || width == 0) {
            return 0;
        }
        const std::int64_t at = entry.ValuePos + i * width;
        switch (entry.Format) {
        case fmtByte:
        case fmtShort:
        case fmtLong:
            return static_cast<std::int64_t>(unsignedAt(table, at, width));
        case fmtRational: {
            const auto numerator = static_cast<std::int64_t>(unsignedAt(table, at, 4));
            const auto denominator = static_cast<std::int64_t>(unsignedAt(table, at + 4, 4));
            // Integer quotient: 72/1 gives 72, 1/3 gives 0, and a zero denominator gives 0.
            // Signed, text and other formats give 0.
            return denominator == 0 ? 0 : numerator / denominator;
        }
        default:
            return 0;
        }
    }

    void addRange(std::int64_t offset, std::int64_t length) {
        // Skips ranges once the cap is reached, ranges starting outside the file and empty
        // lengths. The length is clamped at the file end: with 1000 bytes in the file, offset 990
        // and length 50 keep 10.
        if (mLayout.MetadataRanges.size() >= kMaxRanges || !mSource.Contains(offset, 1) || length <= 0) {
            return;
        }
        mLayout.MetadataRanges.push_back({offset, std::min(length, mSource.Size() - offset)});
    }

    /// Scans the directory at offset; returns the offset of the next directory of the chain (0: none).
    std::int64_t scanDirectory(std::int64_t offset, TRole role, int depth) {
        // Needs 2 readable bytes for the count. Returning 0 also ends a chain.
        if (depth > kMaxDepth || mDirectories >= kMaxDirectories || !mSource.Contains(offset, 2) ||
            std::find(mVisited.begin(), mVisited.end(), offset) != mVisited.end()) {
            return 0;
        }
        // Marked before any child is walked, so a child pointing back at an ancestor stops at
        // once.
        mVisited.push_back(offset);
        ++mDirectories;
        // One read for the count and the table of a directory of usual size; a longer table is read again.
        TTable table;
        table.Offset = offset;
        table.Bytes = mSource.Read(offset, kUsualTableBytes);
        const auto count = static_cast<std::int64_t>(
            UnsignedFromBytes(std::string_view(table.Bytes).substr(0, 2), mLayout.BigEndian));
        // A count of 10 gives 2 + 120 + 4 = 126 bytes.
        const std::int64_t tableSize = 2 + kEntrySize * count + 4;
        // Chain directories and their subdirectories add no ranges. IFD0's table is the first
        // range added, which MetadataWindow takes as its anchor.
        const bool metadata = role != TRole::Chain;
        if (metadata) {
            addRange(offset, tableSize);
        }
        // An empty directory ends its chain; no next offset is read.
        if (count == 0) {
            return 0;
        }
        if (mEntriesLeft < count) {
            mEntriesLeft = 0; // the file's allowance is spent: no further directory is walked
            return 0;
        }
        mEntriesLeft -= count;
        // Only tables longer than 40 entries cost a second read.
        if (tableSize > static_cast<std::int64_t>(table.Bytes.size())) {
            table.Bytes = mSource.Read(offset, tableSize);
        }
        table.Reader.Buffer = table.Bytes;
        table.Reader.BigEndian = mLayout.BigEndian;
        // When the file ends inside the table, the loop stops at the last complete entry.
        const auto present = static_cast<std::int64_t>(table.Bytes.size());
        // GPS tag numbers are looked up in the GPS dictionary, all others in the main one.
        const TDirKind kind = role == TRole::Gps ? TDirKind::Gps : TDirKind::Main;

        TTiffImage image;
        // -1 marks "not found"; only positive values count below.
        std::int64_t stripOffset = -1;
        std::int64_t stripBytes = -1;
        std::int64_t jpegOffset = -1;
        std::int64_t jpegBytes = -1;
        std::int64_t photometric = 0;
        std::vector<std::int64_t> children;
        std::vector<std::pair<std::int64_t, TRole>> pointers;
        for (std::int64_t i = 0; i < count && 2 + kEntrySize * (i + 1) <= present; ++i) {
            const std::int64_t e = 2 + kEntrySize * i; // in the table
            TEntry entry;
            entry.Tag = table.Reader.Read16(e);
            entry.Format = table.Reader.Read16(e + 2);
            // The 32-bit count is taken unsigned, so it is never negative.
            entry.Count = static_cast<std::uint32_t>(table.Reader.Read32(e + 4));
            entry.ByteCount = entry.Count * BytesPerComponent(entry.Format);
            // SHORT with count 2 is 4 bytes, stored in the entry at offset + e + 8. With count 3
            // it is 6 bytes, reached through the offset field.
            entry.ValuePos = entry.ByteCount <= 4
                                 ? offset + e + 8
                                 : std::int64_t{static_cast<std::uint32_t>(table.Reader.Read32(e + 8))};
            if (entry.ByteCount == 0) {
                continue;
            }
            // Values of 4 bytes or less lie inside the table and are already covered by its range.
            // Only known tags up to 1 MiB get their own range.
            if (metadata && entry.ByteCount > 4 && entry.ByteCount <= kMaxValueBytes &&
                LookupStandardTag(entry.Tag, kind).TagNo != 0) {
                addRange(entry.ValuePos, entry.ByteCount);
            }
            // GPS entries only contribute ranges.
            if (role == TRole::Gps) {
                continue;
            }
            switch (entry.Tag) {
            case tagSubfileType:
                image.SubfileType = number(table, entry, 0);
                break;
            case tagImageWidth:
                image.Width = number(table, entry, 0);
                break;
            case tagImageLength:
                image.Height = number(table, entry, 0);
                break;
            case tagCompression:
                image.Compression = number(table, entry, 0);
                break;
            case tagPhotometric:
                photometric = number(table, entry, 0);
                break;
            case tagStripOffsets:
                // Only a single strip counts; several strips leave -1, so the image offers no
                // strip JPEG.
                stripOffset = entry.Count == 1 ? number(table, entry, 0) : -1;
                break;
            case tagStripByteCounts:
                stripBytes = entry.Count == 1 ? number(table, entry, 0) : -1;
                break;
            case tagJpegOffset:
                jpegOffset = number(table, entry, 0);
                break;
            case tagJpegLength:
                jpegBytes = number(table, entry, 0);
                break;
            case tagDefaultCropSize:
                image.CropWidth = number(table, entry, 0);
                image.CropHeight = number(table, entry, 1);
                break;
            case tagCanonSlices:
                image.RawData = true;
                break;
            case tagSubIfds:
                // Each SubIFD offset is a numeric element; the list is capped at kMaxSubIfds.
                for (std::int64_t k = 0; k < entry.Count && children.size() < kMaxSubIfds; ++k) {
                    children.push_back(number(table, entry, k));
                }
                break;
            case tagExifOffset:
                pointers.emplace_back(number(table, entry, 0), TRole::Exif);
                break;
            case tagGpsInfo:
                pointers.emplace_back(number(table, entry, 0), TRole::Gps);
                break;
            case tagInteropOffset:
                pointers.emplace_back(number(table, entry, 0), TRole::Interop);
                break;
            case tagMake:
                if (role == TRole::Ifd0) {
                    // Only IFD0's Make, cut to at most 64 bytes.
                    mLayout.Make = mSource.Read(entry.ValuePos, std::min<std::int64_t>(entry.ByteCount, 64));
                }
                break;
            case tagDngVersion:
                // Only IFD0 sets this; once true it stays true.
                mLayout.DngVersion = mLayout.DngVersion || role == TRole::Ifd0;
                break;
            case tagExifImageWidth:
                if (role == TRole::Exif) {
                    mLayout.ExifWidth = number(table, entry, 0);
                }
                break;
            case tagExifImageLength:
                if (role == TRole::Exif) {
                    mLayout.ExifHeight = number(table, entry, 0);
                }
                break;
            case tagMakerNote:
                if (role == TRole::Exif) {
                    mLayout.MakerNote = {entry.ValuePos, entry.ByteCount};
                }
                break;
            case tagPanasonicJpeg:
                if (mPanasonic && role == TRole::Ifd0) {
                    mLayout.PanasonicJpeg = {entry.ValuePos, entry.ByteCount};
                }
                break;
            default:
                // 0x0004 lands in index 2.
                if (mPanasonic && role == TRole::Ifd0 && entry.Tag >= tagPanasonicFirst &&
                    entry.Tag <= tagPanasonicLast) {
                    mLayout.PanasonicSensor[static_cast<std::size_t>(entry.Tag - tagPanasonicFirst)] =
                        number(table, entry, 0);
                }
                break;
            }
        }
        if (role == TRole::Exif) {
            mLayout.ExifDirectory = true;
        }
        // Only directory-chain and SubIFD directories describe images; the Exif, GPS and
        // interoperability directories add none.
        if (role == TRole::Ifd0 || role == TRole::Chain || role == TRole::SubImage) {
            const bool jpegCompressed = std::find(kJpegCompressions.begin(), kJpegCompressions.end(),
                                                  image.Compression) != kJpegCompressions.end();
            image.RawData = image.RawData || photometric == kPhotometricCfa ||
                            photometric == kPhotometricLinearRaw ||
                            std::find(kRawCompressions.begin(), kRawCompressions.end(), image.Compression) !=
                                kRawCompressions.end();
            // The JPEGInterchangeFormat pair wins. Otherwise a single strip under compression 6 or
            // 7 is taken.
            if (jpegOffset > 0 && jpegBytes > 0) {
                image.Jpeg = {jpegOffset, jpegBytes};
            } else if (jpegCompressed && stripOffset > 0 && stripBytes > 0) {
                image.Jpeg = {stripOffset, stripBytes};
            }
            // Each directory's image is appended before its SubIFDs are walked, so a SubIFD's
            // image follows its parent's.
            mLayout.Images.push_back(image);
        }
        // Subdirectories of chain directories stay Chain, so they add no metadata ranges.
        const TRole childRole = role == TRole::Chain ? TRole::Chain : TRole::SubImage;
        for (const std::int64_t child : children) {
            // The next offset a child returns is dropped; only the top level follows a chain.
            static_cast<void>(scanDirectory(child, childRole, depth + 1));
        }
        for (const auto& [target, targetRole] : pointers) {
            static_cast<void>(scanDirectory(target, targetRole, depth + 1));
        }
        // The next offset sits right after the entries. It is read from the table buffer when
        // present, otherwise from the file.
        return static_cast<std::int64_t>(unsignedAt(table, offset + 2 + kEntrySize * count, 4));
    }

    TRandomSource& mSource;
    TTiffLayout& mLayout;
    bool mPanasonic;
    int mDirectories = 0;
    std::int64_t mEntriesLeft = kMaxEntriesPerFile;
    std::vector<std::int64_t> mVisited;
};

// Keeps products of sizes far from overflowing; no picture comes near a million pixels a side.
bool plausibleSize(std::int64_t width, std::int64_t height) {
    constexpr std::int64_t maxSide = 1'000'000;
    return width > 0 && height > 0 && width <= maxSide && height <= maxSide;
}

std::string upperCase(std::string_view text) {
    std::string result(text);
    // Each char goes through unsigned char so toupper never receives a negative value.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return result;
}

/// The preview an Olympus maker note names: its CameraSettings directory (tag 0x2020) holds the start
/// (0x0101) and length (0x0102) of a JPEG, counted, as every offset of the newer notes, from the note.
std::optional<TByteRange> olympusPreview(const TByteRange& note, TRandomSource& source) {
    // The 12-byte header is the name, then the byte order at byte 8; the note's directory starts
    // at offset 12 from the note.
    const std::string header = source.Read(note.Offset, 12);
    if (header.size() < 12 || !header.starts_with(std::string_view("OLYMPUS\0", 8))) {
        return std::nullopt;
    }
    const bool big = header.substr(8, 2) == "MM";
    // Looks up tags in the note directory at offset (from the note start).
    const auto find = [&](std::int64_t directory, std::uint16_t tag) -> std::optional<std::int64_t> {
        const std::int64_t at = note.Offset + directory;
        // The entry scan reads at most 512 entries and stops at the first one not wholly inside
        // the file. It returns the entry's 4-byte value field as a number.
        const auto count = static_cast<std::int64_t>(source.Unsigned(at, 2, big));
        for (std::int64_t i = 0; i < std::min<std::int64_t>(count, 512); ++i) {
            const std::int64_t e = at + 2 + kEntrySize * i;
            if (!source.Contains(e, kEntrySize)) {
                break;
            }
            if (source.Unsigned(e, 2, big) == tag) {
                return static_cast<std::int64_t>(source.Unsigned(e + 8, 4, big));
            }
        }
        return std::nullopt;
    };
    const std::optional<std::int64_t> settings = find(12, 0x2020);
    if (!settings) {
        return std::nullopt;
    }
    // Both offsets are counted from the note: a note at 5000 with start 300 yields a range at
    // 5300.
    const std::optional<std::int64_t> start = find(*settings, 0x0101);
    const std::optional<std::int64_t> length = find(*settings, 0x0102);
    if (!start || !length || *start <= 0 || *length <= 0) {
        return std::nullopt;
    }
    return TByteRange{note.Offset + *start, *length};
}

} // namespace

TTiffLayout ScanTiff(TRandomSource& source, bool panasonic) {
    TTiffLayout layout;
    TTiffScanner(source, layout, panasonic).Scan();
    return layout;
}

TByteRange MetadataWindow(const TTiffLayout& layout, std::int64_t maxBytes) {
    if (layout.MetadataRanges.empty()) {
        return {};
    }
    // The anchor is IFD0's table when IFD0 was read. An anchor longer than maxBytes is cut to
    // maxBytes.
    const TByteRange& anchor = layout.MetadataRanges.front();
    std::int64_t low = anchor.Offset;
    std::int64_t high = std::min(anchor.End(), low + maxBytes);
    std::vector<TByteRange> rest(layout.MetadataRanges.begin() + 1, layout.MetadataRanges.end());
    // The span from the anchor's far side to the range's far side. The stable sort keeps the scan
    // order for equal spans.
    const auto distance = [&anchor](const TByteRange& range) {
        return range.Offset >= anchor.Offset ? range.End() - anchor.Offset : anchor.End() - range.Offset;
    };
    std::stable_sort(rest.begin(), rest.end(), [&distance](const TByteRange& a, const TByteRange& b) {
        return distance(a) < distance(b);
    });
    for (const TByteRange& range : rest) {
        const std::int64_t newLow = std::min(low, range.Offset);
        const std::int64_t newHigh = std::max(high, range.End());
        // A range is taken only when the grown window stays within maxBytes; a skipped range does
        // not end the loop. With anchor at 100 of length 100 and maxBytes 1000, a range at 40 of
        // length 20 grows the window to 40..200. A range at 900 of length 150 would span 40..1050,
        // 1010 bytes, and is skipped.
        if (newHigh - newLow <= maxBytes) {
            low = newLow;
            high = newHigh;
        }
    }
    return {low, high - low};
}

TImageFormat TiffFormat(const TTiffLayout& layout, TContainerKind kind, std::string_view extension) {
    // The checks run in a fixed order: the container kind first, then the Canon signature, then
    // the DNG tag. A file with no raw image is a TIFF. Only then does the maker decide.
    if (kind == TContainerKind::Orf) {
        return TImageFormat::Orf;
    }
    if (kind == TContainerKind::Rw2) {
        return TImageFormat::Rw2;
    }
    if (layout.CanonSignature) {
        return TImageFormat::Cr2;
    }
    if (layout.DngVersion) {
        return TImageFormat::Dng;
    }
    if (std::none_of(layout.Images.begin(), layout.Images.end(),
                     [](const TTiffImage& image) { return image.RawData; })) {
        return TImageFormat::Tiff;
    }
    const std::string make = upperCase(layout.Make);
    if (make.starts_with("NIKON")) {
        // The extension must match exactly, lower case with its dot.
        return extension == ".nrw" ? TImageFormat::Nrw : TImageFormat::Nef;
    }
    if (make.starts_with("SONY")) {
        return extension == ".sr2" ? TImageFormat::Sr2 : TImageFormat::Arw;
    }
    if (make.starts_with("PENTAX") || make.starts_with("RICOH")) {
        return TImageFormat::Pef;
    }
    if (make.starts_with("SAMSUNG")) {
        return TImageFormat::Srw;
    }
    return TImageFormat::Raw;
}

std::pair<std::int64_t, std::int64_t> TiffFullSize(const TTiffLayout& layout, TImageFormat format) {
    if (format == TImageFormat::Rw2) {
        const auto& sensor = layout.PanasonicSensor;
        // Right minus left and bottom minus top: a left border of 8 and a right border of 6008
        // give a width of 6000. Implausible borders fall back to indices 0 and 1.
        const std::int64_t width = sensor[5] - sensor[3];
        const std::int64_t height = sensor[4] - sensor[2];
        if (plausibleSize(width, height)) {
            return {width, height};
        }
        if (plausibleSize(sensor[0], sensor[1])) {
            return {sensor[0], sensor[1]};
        }
    }
    if (format == TImageFormat::Dng) {
        for (const TTiffImage& image : layout.Images) {
            // The first raw directory with SubfileType 0 whose crop size is plausible.
            if (image.RawData && image.SubfileType == 0 && plausibleSize(image.CropWidth, image.CropHeight)) {
                return {image.CropWidth, image.CropHeight};
            }
        }
    }
    if (plausibleSize(layout.ExifWidth, layout.ExifHeight)) {
        return {layout.ExifWidth, layout.ExifHeight};
    }
    // When nothing is plausible, the result stays {0, 0}.
    std::pair<std::int64_t, std::int64_t> largest{0, 0};
    for (const TTiffImage& image : layout.Images) {
        if (plausibleSize(image.Width, image.Height) &&
            image.Width * image.Height > largest.first * largest.second) {
            largest = {image.Width, image.Height};
        }
    }
    return largest;
}

std::vector<TByteRange> TiffPreviewCandidates(const TTiffLayout& layout, TRandomSource& source) {
    std::vector<TByteRange> candidates;
    for (const TTiffImage& image : layout.Images) {
        // JPEGs of raw-data directories are left out. The order is directory JPEGs, then RW2's,
        // then the Olympus preview.
        if (!image.RawData && image.Jpeg.Length > 0) {
            candidates.push_back(image.Jpeg);
        }
    }
    if (layout.PanasonicJpeg.Length > 0) {
        candidates.push_back(layout.PanasonicJpeg);
    }
    if (layout.MakerNote.Length > 0) {
        if (const std::optional<TByteRange> olympus = olympusPreview(layout.MakerNote, source)) {
            candidates.push_back(*olympus);
        }
    }
    return candidates;
}
