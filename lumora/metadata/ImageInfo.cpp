// SPDX-License-Identifier: MIT
#include "lumora/metadata/ImageInfo.h"

#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataHooks.h"
#include "lumora/metadata/ValueRendering.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace {

// Real images hold a handful of directories; these caps only stop crafted chains and trees.
constexpr std::size_t kMaxDirectories = 512;
// Limits the nesting of readSubDirectory. Together with kMaxDirectories and the visited list, it
// bounds recursion on any input.
constexpr int kMaxDepth = 64;

// The tag numbers that set fields in readDirectoryGuarded. The Exif width and length tags share
// their switch cases with the TIFF ones.
enum : std::uint16_t {
    tagImageWidth = 0x0100,
    tagImageLength = 0x0101,
    tagCompression = 0x0103,
    tagMake = 0x010F,
    tagModel = 0x0110,
    tagDateTime = 0x0132,
    tagSubIfds = 0x014A,
    tagExifOffset = 0x8769,
    tagGpsInfo = 0x8825,
    tagExifVersion = 0x9000,
    tagDateTimeOriginal = 0x9003,
    tagDateTimeDigitized = 0x9004,
    tagFlash = 0x9209,
    tagMakerNote = 0x927C,
    tagUserComment = 0x9286,
    tagExifImageWidth = 0xA002,
    tagExifImageLength = 0xA003,
    tagInteropOffset = 0xA005,
    tagFocalLength35mm = 0xA405,
};

// Equal bytes match without asking the locale: every tag look-up compares names this way.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // Names of different length never match. The unsigned char casts keep bytes above 0x7F from
    // reaching tolower as negative values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y || std::tolower(static_cast<unsigned char>(x)) ==
                                    std::tolower(static_cast<unsigned char>(y));
           });
}

// Rounds like the fields' integer arithmetic would keep it, saturating instead of overflowing.
int roundClamped(double value) {
    // nearbyint uses the current rounding mode, ties to even by default: 2.5 gives 2 and 3.5 gives
    // 4. NaN gives 0, and 1e12 gives INT_MAX.
    const double rounded = std::nearbyint(value);
    if (std::isnan(rounded)) {
        return 0;
    }
    // The comparisons are made in double before the cast, because converting an out-of-range
    // double to int is undefined behaviour.
    if (rounded <= std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    if (rounded >= std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(rounded);
}

std::string shortDate(std::chrono::system_clock::time_point when) {
    // An instant the system cannot convert shows as the zero date, as an unset one does.
    const std::tm local = LocalCalendarTime(when).value_or(std::tm{});
    std::ostringstream out;
    try {
        // The empty name selects the environment's locale. As a static it is built once; if
        // construction throws, the next call tries again.
        static const std::locale userLocale("");
        out.imbue(userLocale);
    } catch (const std::exception&) {
        // Unknown locale in the environment: the classic format is still a readable date.
    }
    // %x is the locale's date form without the time of day.
    out << std::put_time(&local, "%x");
    return out.str();
}

} // namespace

// Only the owning TimgData is kept. Reading and the summary use it for ErrorText, the Exif section
// and the file's name, size and date.
TImageInfo::TImageInfo(TimgData& parent, int /*buildCode*/) : mParent(&parent) {}

void TImageInfo::SetExifData(std::string_view bytes, bool bigEndian) {
    mExifData = bytes;
    Buffer = bytes;
    BigEndian = bigEndian;
    // The work budget grows with the data: 8 units per byte plus 65536. A 10000-byte segment
    // allows 145536 units, which SpendWork charges at 12 per entry plus each value's bytes.
    mWorkLeft = 8 * bytes.size() + 64 * 1024;
    Tags.SetData(bytes);
    ThumbTags.SetData(bytes);
    Tags.reserve(160); // a camera image with its maker note holds about this many tags
}

// An amount larger than what is left drops the budget to zero. Every later call then fails too, so
// reading stops in all directories, not just the current one.
bool TImageInfo::SpendWork(std::size_t amount) {
    if (amount > mWorkLeft) {
        mWorkLeft = 0;
        return false;
    }
    mWorkLeft -= amount;
    return true;
}

// Records with tag number 0 are dropped without notice; each AddTag and AddThumbTag overload
// applies this rule.
void TImageInfo::AddTag(const TTagEntry& record) {
    if (record.TagNo != 0) {
        Tags.push_back(record);
    }
}

void TImageInfo::AddTag(TTagEntry&& record) {
    if (record.TagNo != 0) {
        Tags.push_back(std::move(record));
    }
}

void TImageInfo::AddThumbTag(TTagEntry&& record) {
    if (record.TagNo != 0) {
        ThumbTags.push_back(std::move(record));
    }
}

void TImageInfo::AddThumbTag(const TTagEntry& record) {
    if (record.TagNo != 0) {
        ThumbTags.push_back(record);
    }
}

void TImageInfo::ReadDirectory(std::int64_t start, std::int64_t base, TDirKind kind, std::int64_t limit) {
    // The visited list is reset only here, at the start of a top-level pass. Sub-directories share
    // it, so one pass never reads an offset twice, while the thumbnail pass may read offsets
    // again.
    mVisited.clear();
    readDirectoryGuarded(start, base, kind, limit, 0);
}

void TImageInfo::readSubDirectory(std::int64_t start, std::int64_t base, TDirKind kind, std::int64_t limit,
                                  int depth) {
    readDirectoryGuarded(start, base, kind, limit, depth);
}

void TImageInfo::readDirectoryGuarded(std::int64_t start, std::int64_t base, TDirKind kind,
                                      std::int64_t limit, int depth) {
    // Every directory is read at most once per pass: pointers back to a directory being read (at any
    // level) or to one already read are not followed again.
    if (depth > kMaxDepth || mVisited.size() >= kMaxDirectories ||
        std::find(mVisited.begin(), mVisited.end(), start) != mVisited.end()) {
        return;
    }
    // The offset is recorded before the entries are read, so a sub-directory pointing back to this
    // one is refused by the search above.
    mVisited.push_back(start);

    const std::optional<std::uint16_t> entryCount = TryRead16(start);
    const std::int64_t count = entryCount.value_or(0);
    // The entry table, 2 bytes plus 12 per entry, must end by limit: 10 entries at offset 100 need
    // bytes up to 222. An unreadable count also lands here, and the directory then adds nothing.
    if (!entryCount || start + 2 + 12 * count > limit) {
        Parent().ErrorText = "Illegally sized directory";
        return;
    }
    const std::int64_t nextOffsetPos = start + 2 + 12 * count;
    // Only the first Main directory of a pass over non-TIFF data sets ThumbStart, from the
    // next-directory offset after the entries. With a segment size of 9000 and ThumbStart 8000,
    // ThumbLength is 9000 + 3 - 8000 = 1003.
    if (kind == TDirKind::Main && ThumbStart == 0 && !FromTiff) {
        ThumbStart = Read32(nextOffsetPos);
        const tSection* exifSection = Parent().ExifSection;
        const std::int64_t segmentSize =
            exifSection != nullptr ? exifSection->Size : static_cast<std::int64_t>(mExifData.size());
        ThumbLength = segmentSize + 3 - ThumbStart;
    }

    // The image's own directories set the fields and lead into sub-directories; a thumbnail directory
    // only lists its tags and names the thumbnail's compression (its size, date and camera texts
    // describe the thumbnail, never the photo).
    const bool ownDirectory = kind != TDirKind::Thumbnail;
    // Each entry costs 12 units before it is read and its value bytes after. Once the budget runs
    // out, this directory stops, and its callers stop at their next SpendWork.
    for (std::int64_t i = 0; i < count; ++i) {
        if (!SpendWork(12)) {
            return;
        }
        const std::int64_t e = start + 2 + 12 * i;
        const std::uint16_t tag = Read16(e);
        const std::uint16_t format = Read16(e + 2);
        const std::uint32_t components = static_cast<std::uint32_t>(Read32(e + 4));
        // Computed in 64 bits, so 2^32 - 1 components of 8 bytes cannot overflow. An entry whose
        // product is 0 is skipped and gets no record.
        const std::int64_t byteCount = static_cast<std::int64_t>(components) * BytesPerComponent(format);
        if (byteCount == 0) {
            continue;
        }
        const std::int64_t valuePos =
            byteCount <= 4 ? e + 8
                           : static_cast<std::int64_t>(static_cast<std::uint32_t>(Read32(e + 8))) + base;
        const std::string_view raw = Bytes(valuePos, byteCount);
        if (!SpendWork(raw.size())) {
            return;
        }

        const TTagEntry& row = LookupStandardTag(tag, kind);
        TRenderKind renderKind = TRenderKind::Standard;
        // Rendering happens only in the cases that call display, so most entries are never
        // formatted here.
        const auto display = [&] {
            return RenderEntryValue(raw, byteCount, format, row, BigEndian);
        };

        // In a thumbnail directory every tag except Compression maps to 0. Its size, date and
        // camera texts then set no photo fields, and its pointers are not followed.
        const std::uint16_t actingTag = ownDirectory || tag == tagCompression ? tag : 0;
        switch (actingTag) {
        case tagMake:
            CameraMake = display().substr(0, 32);
            break;
        case tagModel:
            CameraModel = display().substr(0, 40);
            break;
        case tagDateTime:
            DateTimePos = valuePos;
            DateTime = display().substr(0, 20);
            break;
        case tagDateTimeOriginal:
            DateTimeOriginalPos = valuePos;
            // Writes the same DateTime field as tagDateTime, so whichever of the two is read last
            // remains. Only their positions are kept apart.
            DateTime = display().substr(0, 20);
            break;
        case tagDateTimeDigitized:
            DateTimeDigitizedPos = valuePos;
            break;
        case tagExifVersion:
            ExifVersion = std::string(raw.substr(0, 6));
            break;
        case tagImageWidth:
        case tagExifImageWidth:
            // The entry's value field e + 8 is stored together with its format, so PatchImageSize
            // can later overwrite the size in place.
            WidthPos = e + 8;
            WidthFormat = format;
            Width = roundClamped(ValueAsFloat(raw, format));
            break;
        case tagImageLength:
        case tagExifImageLength:
            HeightPos = e + 8;
            HeightFormat = format;
            Height = roundClamped(ValueAsFloat(raw, format));
            break;
        case tagCompression:
            if (kind == TDirKind::Thumbnail) {
                ThumbCompression = roundClamped(ValueAsFloat(raw, format));
            }
            break;
        case tagFlash:
            FlashValue = roundClamped(ValueAsFloat(raw, format));
            break;
        case tagMakerNote:
            // MakerNoteRaw and MakerNotePos are set before DecodeMakerNote, which receives the
            // whole object.
            MakerNoteRaw = raw;
            MakerNotePos = valuePos;
            HasMakerNote = DecodeMakerNote(*this);
            break;
        case tagUserComment:
            UserComment = UserCommentText(raw, byteCount, BigEndian);
            UserCommentPos = valuePos;
            UserCommentLength = byteCount;
            // The record below is marked to render through the user-comment path instead of the
            // standard one.
            renderKind = TRenderKind::UserComment;
            break;
        case tagSubIfds:
        case tagExifOffset:
        case tagInteropOffset: {
            const std::int64_t subStart = static_cast<std::int64_t>(Read32(valuePos)) + base;
            // A pointer to this very directory is skipped here, and the visited list catches
            // longer cycles. Only the first offset of SubIFDs is followed, and all three kinds are
            // read as Main, so their tags set fields too.
            if (subStart != start) {
                readSubDirectory(subStart, base, TDirKind::Main, limit, depth + 1);
            }
            break;
        }
        case tagGpsInfo:
            // Read with the Gps kind, which selects the GPS rows in LookupStandardTag. There is no
            // self-check here, but the visited list refuses the current offset.
            readSubDirectory(static_cast<std::int64_t>(Read32(valuePos)) + base, base, TDirKind::Gps, limit,
                             depth + 1);
            break;
        default:
            break;
        }

        // Only tags with a known row are recorded, into ThumbTags for a thumbnail directory. A
        // record keeps where the value lies, its sizes, its format and its byte order, not a
        // rendered text.
        if (row.TagNo != 0) {
            TRawTag& record = (ownDirectory ? Tags : ThumbTags).AddRaw();
            record.Row = &row;
            record.Pos = valuePos;
            record.ByteCount = byteCount;
            record.Length = static_cast<std::uint32_t>(raw.size());
            record.Format = format;
            record.Kind = renderKind;
            record.BigEndian = BigEndian;
        }
    }
}

void TImageInfo::ReadThumbnailDirectory() {
    // The budget is raised to at least a full one, never lowered, so the thumbnail pass can run
    // even after the main pass used everything up.
    mWorkLeft = std::max<std::size_t>(mWorkLeft, 8 * mExifData.size() + 64 * 1024);
    // Start and base both shift by 8, so ThumbStart and every offset in the thumbnail directory
    // count from byte 8 of the data.
    ReadDirectory(ThumbStart + 8, 8, TDirKind::Thumbnail, static_cast<std::int64_t>(mExifData.size()));
}

void TImageInfo::PatchImageSize(int newHeight, int newWidth) {
    // Nothing is patched without a known positive size or when both values are unchanged. patch
    // writes only Short and Long fields and leaves any other format alone.
    if (Width <= 0 || Height <= 0 || (newHeight == Height && newWidth == Width)) {
        return;
    }
    tSection* exifSection = Parent().ExifSection;
    if (exifSection == nullptr) {
        return;
    }
    const auto patch = [this, exifSection](std::int64_t pos, std::uint16_t format, int value) {
        if (format == fmtShort) {
            // Writes go straight into the Exif section's bytes at the positions remembered while
            // reading. The field keeps its width of 2 or 4 bytes.
            Write16(exifSection->Bytes, static_cast<std::uint16_t>(value), pos);
        } else if (format == fmtLong) {
            Write32(exifSection->Bytes, value, pos);
        }
    };
    patch(HeightPos, HeightFormat, newHeight);
    patch(WidthPos, WidthFormat, newWidth);
}

// The first match wins, so a tag that occurs twice, such as Make in IFD0 and again in a
// sub-directory, answers with its first occurrence.
int TImageInfo::FindTagIndex(std::string_view name) const {
    for (std::size_t i = 0; i < Tags.size(); ++i) {
        if (equalsIgnoreCase(Tags.NameAt(i), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string TImageInfo::TagValue(std::string_view name) const {
    const int index = FindTagIndex(name);
    // A missing tag gives an empty text here, 0 from TagFloat and TagInt, and an empty record from
    // TagRecord. Callers cannot tell a missing tag from an empty value.
    return index < 0 ? std::string() : Tags.DisplayAt(static_cast<std::size_t>(index));
}

std::string TImageInfo::TagFirstValue(std::string_view name) const {
    const int index = FindTagIndex(name);
    return index < 0 ? std::string() : Tags.FirstValueAt(static_cast<std::size_t>(index));
}

TTagEntry TImageInfo::TagRecord(std::string_view name) const {
    const int index = FindTagIndex(name);
    return index < 0 ? TTagEntry{} : Tags[static_cast<std::size_t>(index)];
}

double TImageInfo::TagFloat(std::string_view name) const {
    const int index = FindTagIndex(name);
    if (index < 0) {
        return 0;
    }
    const auto at = static_cast<std::size_t>(index);
    // The value is decoded from its raw bytes with the byte order BigEndianAt reports for this
    // tag, not from its displayed text.
    return ::ValueAsFloat(Tags.RawAt(at), Tags.FormatAt(at), Tags.BigEndianAt(at, BigEndian));
}

int TImageInfo::TagInt(std::string_view name) const {
    return roundClamped(TagFloat(name));
}

std::string TImageInfo::Summary() const {
    const TimgData& parent = Parent();
    if (!parent.HasExif()) {
        return {};
    }
    const std::string fileName = std::filesystem::path(parent.FileName).filename().string();
    if (parent.ErrorText != "<none>") {
        return "File Name: " + fileName + "\r\nExif Error: " + parent.ErrorText;
    }
    std::string text = "File Name: " + fileName;
    // Integer division: 2047 bytes shows as "1k", and less than 1024 as "0k".
    text += "\r\nFile Size: " + std::to_string(parent.FileSize / 1024) + "k";
    text += "\r\nFile Date: " + shortDate(parent.FileDate);
    text += "\r\nPhoto Date: " + DateTime;
    text += "\r\nMake (Model): " + CameraMake + " (" + CameraModel + ")";
    text += "\r\nDimensions: " + std::to_string(Width) + " x " + std::to_string(Height);
    std::string exposure = TagValue("ExposureTime");
    if (exposure.empty()) {
        exposure = TagValue("ShutterSpeedValue");
    }
    if (!exposure.empty()) {
        text += "\r\nExposure Time: " + exposure;
    }
    // Lines for tags that are missing or render empty are left out.
    const auto addLine = [this, &text](std::string_view label, std::string_view tagName) {
        const std::string value = TagValue(tagName);
        if (!value.empty()) {
            text += "\r\n" + std::string(label) + value;
        }
    };
    addLine("Focal Length: ", "FocalLength");
    addLine("Focal Length (35mm): ", "FocalLengthin35mmFilm");
    addLine("FNumber: ", "FNumber");
    addLine("ISO: ", "ISOSpeedRatings");
    // Flash always appears: bit 0 of the value says whether the flash fired, so 0x10 shows "No"
    // and 0x19 shows "Yes".
    text += std::string("\r\nFlash: ") + ((FlashValue & 1) != 0 ? "Yes" : "No");
    return text;
}

void TImageInfo::Compute35mm() {
    // A value the photo holds is never replaced. After one successful call the added record is
    // found, so a second call changes nothing.
    if (FindTagIndex("FocalLengthin35mmFilm") >= 0) {
        return;
    }
    int unit = TagInt("FocalPlaneResolutionUnit");
    if (unit <= 0) {
        unit = TagInt("ResolutionUnit");
    }
    // Unit 2 means inches (25.4 mm), 3 means centimetres (10 mm), and any other unit gives up. A
    // missing or zero FocalPlaneResolutionUnit falls back to ResolutionUnit.
    const double mmPerUnit = unit == 2 ? 25.4 : unit == 3 ? 10.0 : 0.0;
    const double focalLength = TagFloat("FocalLength");
    if (mmPerUnit == 0 || focalLength == 0) {
        return;
    }
    const int xResolution = TagInt("FocalPlaneXResolution");
    const int yResolution = TagInt("FocalPlaneYResolution");
    // Sensor size in mm from pixels and focal-plane resolution. 6000 px at 4000 px per inch gives
    // 25.4 * 6000 / 4000 = 38.1 mm; the resolutions are rounded by TagInt.
    const double sensorWidth = xResolution > 0 ? mmPerUnit * Width / xResolution : 0.0;
    const double sensorHeight = yResolution > 0 ? mmPerUnit * Height / yResolution : 0.0;
    if (!(sensorWidth * sensorHeight > 0)) {
        return;
    }
    // For a 23.5 x 15.6 mm sensor the diagonal is 28.21 mm and the factor 1.534, so a focal length
    // of 35 shows as 53.69.
    const double factor = 43.26661531 / std::sqrt(sensorWidth * sensorWidth + sensorHeight * sensorHeight);
    TTagEntry record = LookupStandardTag(tagFocalLength35mm, TDirKind::Main);
    record.Display = FormatFloat("%5.2f", focalLength * factor);
    // The added record has display text but no raw bytes, so ExifSegmentForJpeg leaves it out of a
    // new segment.
    record.Raw.clear();
    record.Pattern = "%s mm";
    record.DataFormat = fmtSRational;
    AddTag(record);
}

std::int32_t TImageInfo::BytesToInt(std::string_view bytes) const {
    // Each wrapper passes the image's byte order to the free function of the same name.
    return ::BytesToInt(bytes, BigEndian);
}

double TImageInfo::ValueAsFloat(std::string_view raw, std::uint16_t format) const {
    return ::ValueAsFloat(raw, format, BigEndian);
}

std::string TImageInfo::FormatComponents(std::string_view raw, std::uint16_t format,
                                         std::string_view valueList, std::string_view pattern) const {
    return ::FormatComponents(raw, format, valueList, pattern, BigEndian);
}
