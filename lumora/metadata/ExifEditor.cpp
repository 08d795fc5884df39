// SPDX-License-Identifier: MIT
#include "lumora/metadata/ExifEditor.h"

#include "lumora/metadata/TagEntry.h"

#include <algorithm>

namespace {

// The TIFF structure starts behind marker (2), length field (2) and "Exif\0\0" (6); its offsets count from
// there.
constexpr std::int64_t kTiffBase = 10;
constexpr std::uint16_t kExifPointer = 0x8769;
// The length field counts itself and the payload; it has 16 bits.
constexpr std::size_t kMaxSegmentSize = 0xFFFF + 2;

bool isNumberFormat(std::uint16_t format) {
    return format == fmtShort || format == fmtLong;
}

} // namespace

// Works on its own copy: Buffer points at mSegment, so every read and later edit addresses the
// copy. Any failed check leaves an empty segment and buffer, so later reads yield 0 and Thumbnail
// is empty.
bool TExifEditor::Load(std::string_view segment) {
    mSegment.assign(segment);
    mEntries.clear();
    mDirectoryStarts.clear();
    mDirectorySizes.clear();
    Buffer = mSegment;
    const std::string_view order = Bytes(kTiffBase, 2);
    const bool valid = mSegment.size() <= kMaxSegmentSize && Bytes(4, 6) == std::string_view("Exif\0\0", 6) &&
                       (order == "II" || order == "MM");
    if (!valid) {
        mSegment.clear();
        Buffer = mSegment;
        return false;
    }
    BigEndian = order == "MM";
    if (Read16(kTiffBase + 2) != 42) {
        mSegment.clear();
        Buffer = mSegment;
        return false;
    }
    // IFD0's offset sits 4 bytes into the TIFF header. Reading IFD0 also follows its next link to
    // the thumbnail directory.
    readDirectory(TExifDirectory::Image, static_cast<std::uint32_t>(Read32(kTiffBase + 4)));
    if (mDirectoryStarts.empty()) {
        mSegment.clear();
        Buffer = mSegment;
        return false;
    }
    if (const std::optional<std::uint32_t> exif = tiffValue(TExifDirectory::Image, kExifPointer)) {
        readDirectory(TExifDirectory::Exif, *exif);
    }
    return true;
}

// Offset 0 and a start already read are skipped, so a link pointing back cannot loop. A directory
// counts only if its count, all 12-byte entries and the 4-byte link fit in the buffer; its span is
// kept for freeUntil.
void TExifEditor::readDirectory(TExifDirectory directory, std::int64_t tiffOffset) {
    const std::int64_t start = kTiffBase + tiffOffset;
    if (tiffOffset == 0 ||
        std::find(mDirectoryStarts.begin(), mDirectoryStarts.end(), start) != mDirectoryStarts.end()) {
        return;
    }
    const std::optional<std::uint16_t> count = TryRead16(start);
    if (!count || !Contains(start + 2, 12 * std::int64_t{*count} + 4)) {
        return;
    }
    mDirectoryStarts.push_back(start);
    mDirectorySizes.push_back(2 + 12 * std::int64_t{*count} + 4);
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::int64_t entry = start + 2 + 12 * i;
        const std::uint16_t format = Read16(entry + 2);
        const auto valueCount = static_cast<std::uint32_t>(Read32(entry + 4));
        const std::int64_t byteCount = std::int64_t{valueCount} * BytesPerComponent(format);
        // Values of at most 4 bytes sit in the entry itself, so an entry at 20 has its value at
        // 28. Larger values sit at the stored offset plus kTiffBase, so 0x100 gives 266. The
        // offset is read unsigned, so a huge one lies past the buffer instead of going negative.
        const std::int64_t valuePos =
            byteCount <= 4 ? entry + 8 : kTiffBase + static_cast<std::uint32_t>(Read32(entry + 8));
        mEntries.push_back(TEntry{directory, Read16(entry), format, valueCount, entry, valuePos, byteCount});
    }
    if (directory == TExifDirectory::Image) {
        // The next directory behind IFD0 is the thumbnail's.
        readDirectory(TExifDirectory::Thumbnail,
                      static_cast<std::uint32_t>(Read32(start + 2 + 12 * std::int64_t{*count})));
    }
}

// Returns the first entry with that directory and tag. The pointer lives in mEntries and stays
// valid until the next Load.
const TExifEditor::TEntry* TExifEditor::find(TExifDirectory directory, std::uint16_t tag) const {
    const auto found = std::find_if(mEntries.begin(), mEntries.end(), [&](const TEntry& entry) {
        return entry.Directory == directory && entry.Tag == tag;
    });
    return found == mEntries.end() ? nullptr : &*found;
}

// Reads only the first value of a SHORT or LONG entry with at least one value. Gives nullopt also
// when that position lies outside the segment.
std::optional<std::uint32_t> TExifEditor::tiffValue(TExifDirectory directory, std::uint16_t tag) const {
    const TEntry* entry = find(directory, tag);
    if (entry == nullptr || entry->Count == 0) {
        return std::nullopt;
    }
    if (entry->Format == fmtShort) {
        return TryRead16(entry->ValuePos);
    }
    if (entry->Format == fmtLong) {
        return TryRead32(entry->ValuePos);
    }
    return std::nullopt;
}

std::optional<std::uint32_t> TExifEditor::Value(TExifDirectory directory, std::uint16_t tag) const {
    return tiffValue(directory, tag);
}

bool TExifEditor::SetValue(TExifDirectory directory, std::uint16_t tag, std::uint32_t value) {
    const TEntry* entry = find(directory, tag);
    // When tiffValue succeeds, the entry exists and its value lies inside the segment, so the
    // write below lands. Count and layout stay unchanged.
    if (!tiffValue(directory, tag) || !isNumberFormat(entry->Format)) {
        return false;
    }
    if (entry->Format == fmtShort) {
        if (value > 0xFFFF) {
            return false;
        }
        Write16(mSegment, static_cast<std::uint16_t>(value), entry->ValuePos);
    } else {
        Write32(mSegment, static_cast<std::int32_t>(value), entry->ValuePos);
    }
    return true;
}

// Lowers end to the start of the first occupied span overlapping [start, end), never below start.
// Occupied spans are the headers, directories, entries and entry values. For example, start 100,
// end 200 and a directory at 150 give 150; a span covering start gives start, meaning no room.
std::int64_t TExifEditor::freeUntil(std::int64_t start, std::int64_t end) const {
    const auto limit = [start, &end](std::int64_t from, std::int64_t size) {
        if (from < end && from + size > start) {
            end = std::max(start, from);
        }
    };
    limit(0, kTiffBase + 8); // marker, length, Exif header, TIFF header
    for (std::size_t i = 0; i < mDirectoryStarts.size(); ++i) {
        limit(mDirectoryStarts[i], mDirectorySizes[i]);
    }
    for (const TEntry& entry : mEntries) {
        limit(entry.EntryPos, 12);
        limit(entry.ValuePos, entry.ValueSize);
    }
    return end;
}

std::string_view TExifEditor::Thumbnail() const {
    const std::optional<std::uint32_t> offset = tiffValue(TExifDirectory::Thumbnail, exifThumbnailOffset);
    const std::optional<std::uint32_t> length = tiffValue(TExifDirectory::Thumbnail, exifThumbnailLength);
    if (!offset || !length || *offset == 0 || *length == 0 || !Contains(kTiffBase + *offset, *length)) {
        return {};
    }
    return Bytes(kTiffBase + *offset, *length);
}

// Room at the old thumbnail's start is its own bytes plus the zeros behind it, cut at the next
// occupied span. A thumbnail at 1000 of 3000 bytes, zeros up to 4200 and a directory at 4100 give
// 3100. A SHORT length tag caps the room at 0xFFFF.
std::size_t TExifEditor::ThumbnailRoom() const {
    const std::string_view old = Thumbnail();
    if (old.empty()) {
        return 0;
    }
    const auto start = static_cast<std::int64_t>(old.data() - mSegment.data());
    // Zero bytes behind the thumbnail are free (padding, or the rest of a larger thumbnail's room); a
    // thumbnail that ends the segment may grow it.
    auto end = start + static_cast<std::int64_t>(old.size());
    if (freeUntil(start, end) < end) {
        return 0; // the thumbnail's own bytes hold something else too: it is not to be touched
    }
    const auto size = static_cast<std::int64_t>(mSegment.size());
    while (end < size && mSegment[static_cast<std::size_t>(end)] == '\0') {
        ++end;
    }
    // When the zeros run to the end, the segment may grow up to kMaxSegmentSize, which keeps its
    // length field within 16 bits.
    const std::int64_t free =
        freeUntil(start, end == size ? static_cast<std::int64_t>(kMaxSegmentSize) : end);
    const TEntry* lengthEntry = find(TExifDirectory::Thumbnail, exifThumbnailLength);
    const std::int64_t formatLimit = lengthEntry->Format == fmtShort ? 0xFFFF : free - start;
    return static_cast<std::size_t>(std::min(free - start, formatLimit));
}

// The new JPEG keeps the old start, so the offset tag needs no change. Otherwise the old bytes are
// zeroed first, so a shorter thumbnail leaves zeros that ThumbnailRoom can count again.
bool TExifEditor::ReplaceThumbnail(std::string_view jpeg) {
    const std::string_view old = Thumbnail();
    if (old.empty() || jpeg.empty() || jpeg.size() > ThumbnailRoom()) {
        return false;
    }
    const auto start = static_cast<std::size_t>(old.data() - mSegment.data());
    const std::size_t oldSize = old.size();
    const bool endsSegment = mSegment.find_first_not_of('\0', start + oldSize) == std::string::npos;
    if (endsSegment) {
        // The segment ends with the new thumbnail, so that turning it back gives the same bytes again.
        mSegment.resize(start);
        mSegment.append(jpeg);
    } else {
        mSegment.replace(start, oldSize, std::string(oldSize, '\0'));
        mSegment.replace(start, jpeg.size(), jpeg);
    }
    // replace, resize and append may move the string's storage, so Buffer must view it again
    // before SetValue reads through it.
    Buffer = mSegment;
    // The segment length field is big-endian and excludes the marker: a 4802-byte segment stores
    // 4800 as 0x12 0xC0.
    const std::size_t length = mSegment.size() - 2;
    mSegment[2] = static_cast<char>((length >> 8) & 0xFF);
    mSegment[3] = static_cast<char>(length & 0xFF);
    return SetValue(TExifDirectory::Thumbnail, exifThumbnailLength, static_cast<std::uint32_t>(jpeg.size()));
}
