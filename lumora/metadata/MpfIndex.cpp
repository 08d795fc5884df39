// SPDX-License-Identifier: MIT
#include "lumora/metadata/MpfIndex.h"

#include "lumora/metadata/EndInd.h"
#include "lumora/metadata/JpegSegments.h"
#include "lumora/metadata/TagEntry.h"

#include <cstring>
#include <optional>

namespace {

constexpr std::string_view kMpfHeader("MPF\0", 4);
constexpr std::uint16_t kNumberOfImages = 0xB001;
constexpr std::uint16_t kEntries = 0xB002;
constexpr std::size_t kEntrySize = 16;
// Real files name two to a few dozen images; more would only be a crafted count.
constexpr std::uint32_t kMaxImages = 256;

std::optional<TJpegSegment> findIndexSegment(std::string_view jpeg) {
    for (const TJpegSegment& segment : JpegSegmentsUpToScan(jpeg)) {
        // Only segments before the first scan are searched, so only the first picture's index is
        // found.
        if (segment.Marker == 0xE2 && segment.Payload(jpeg).substr(0, kMpfHeader.size()) == kMpfHeader) {
            return segment;
        }
    }
    return std::nullopt;
}

// Gives 0 to 255 whether char is signed or not, so comparisons with 0xFF or 0xD9 hold.
int byteAt(std::string_view bytes, std::size_t pos) {
    return static_cast<unsigned char>(bytes[pos]);
}

} // namespace

bool HasMpfIndex(std::string_view jpeg) {
    return findIndexSegment(jpeg).has_value();
}

std::size_t JpegPictureEnd(std::string_view jpeg) {
    const std::vector<TJpegSegment> segments = JpegSegmentsUpToScan(jpeg);
    if (segments.empty() || segments.back().Marker != 0xDA) {
        return std::string_view::npos;
    }
    // Scanning starts right behind the scan header, at the first entropy-coded byte.
    std::size_t pos = segments.back().Start + segments.back().Length;
    while (pos + 1 < jpeg.size()) {
        const void* found = std::memchr(jpeg.data() + pos, 0xFF, jpeg.size() - pos);
        if (found == nullptr) {
            break;
        }
        pos = static_cast<std::size_t>(static_cast<const char*>(found) - jpeg.data());
        if (pos + 1 >= jpeg.size()) {
            break;
        }
        const int next = byteAt(jpeg, pos + 1);
        if (next == 0xD9) {
            return pos + 2;
        }
        if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
            // Stuffed byte, fill byte or restart marker inside the entropy-coded data.
            pos += next == 0xFF ? 1 : 2;
            continue;
        }
        // A segment between two scans (tables, the next scan's header).
        if (pos + 4 > jpeg.size()) {
            break;
        }
        // For FF C4 00 1F the length 31 counts its own two bytes, so pos moves 2 + 31 = 33 bytes,
        // to the next marker or scan data.
        const std::size_t length =
            (static_cast<std::size_t>(byteAt(jpeg, pos + 2)) << 8) | byteAt(jpeg, pos + 3);
        // A length below 2 cannot cover its own bytes, so the walk stops and the picture counts as
        // not ending.
        if (length < 2) {
            break;
        }
        pos += 2 + length;
    }
    return std::string_view::npos;
}

bool TMpfIndex::Load(std::string_view jpeg, std::size_t photoEnd) {
    // Cleared first, so every false return leaves Images() empty and Store never sees fields from
    // an earlier load.
    mImages.clear();
    mFields.clear();
    const std::optional<TJpegSegment> segment = findIndexSegment(jpeg);
    if (!segment) {
        return false;
    }
    // The payload starts 4 bytes into the segment (marker and length), and the 4-byte "MPF\0"
    // follows, so the TIFF header lies 8 bytes from the segment's start; every offset in the index
    // counts from there.
    mHeaderInSegment = 4 + kMpfHeader.size();
    const std::size_t headerPos = segment->Start + mHeaderInSegment;
    tEndInd index;
    index.Buffer = jpeg.substr(headerPos, segment->Length - mHeaderInSegment);
    const std::string_view order = index.Bytes(0, 2);
    if (order != "II" && order != "MM") {
        return false;
    }
    index.BigEndian = mBigEndian = order == "MM";
    // Read as unsigned 32-bit first, so a value with the top bit set becomes a large positive
    // offset, never a negative one.
    const auto directory = static_cast<std::int64_t>(static_cast<std::uint32_t>(index.Read32(4)));
    const std::optional<std::uint16_t> count = index.TryRead16(directory);
    // Besides the magic number 42 at byte 2, the count must be readable and all its 12-byte
    // entries must lie in the index.
    if (index.Read16(2) != 42 || !count || !index.Contains(directory + 2, 12 * std::int64_t{*count})) {
        return false;
    }
    std::uint32_t images = 0;
    std::int64_t entries = -1;
    std::uint32_t entriesSize = 0;
    for (std::int64_t i = 0; i < *count; ++i) {
        // Each 12-byte entry holds tag at +0, format at +2, count at +4 and the value or value
        // offset at +8.
        const std::int64_t entry = directory + 2 + 12 * i;
        const std::uint16_t tag = index.Read16(entry);
        if (tag == kNumberOfImages && index.Read16(entry + 2) == fmtLong) {
            images = static_cast<std::uint32_t>(index.Read32(entry + 8));
        } else if (tag == kEntries && index.Read16(entry + 2) == fmtUndefined) {
            entriesSize = static_cast<std::uint32_t>(index.Read32(entry + 4));
            // For format undefined the count is the byte size: up to 4 bytes sit in the entry at
            // +8, larger blocks lie at the offset stored there. Two images need 32 bytes, so the
            // offset case applies.
            entries = entriesSize <= 4 ? entry + 8 : static_cast<std::uint32_t>(index.Read32(entry + 8));
        }
    }
    // The cap is checked before the multiplication, so images * 16 cannot overflow; 3 images need
    // exactly 48 bytes. A missing entries tag leaves entriesSize 0, which never matches a nonzero
    // count.
    if (images == 0 || images > kMaxImages || entriesSize != images * kEntrySize ||
        !index.Contains(entries, entriesSize)) {
        return false;
    }
    for (std::uint32_t i = 0; i < images; ++i) {
        const std::int64_t entry = entries + static_cast<std::int64_t>(i * kEntrySize);
        const auto size = static_cast<std::uint32_t>(index.Read32(entry + 4));
        const auto offset = static_cast<std::uint32_t>(index.Read32(entry + 8));
        // The photo itself has offset 0; every other image lies behind it and starts an image of its own.
        const std::size_t start = i == 0 ? 0 : headerPos + offset;
        // Comparing size with the bytes left behind start, instead of adding start + size, avoids
        // overflow.
        const bool inside = i == 0 ? offset == 0
                                   : offset != 0 && start >= photoEnd && start <= jpeg.size() &&
                                         size <= jpeg.size() - start && size >= 4 &&
                                         byteAt(jpeg, start) == 0xFF && byteAt(jpeg, start + 1) == 0xD8;
        if (!inside) {
            mImages.clear();
            mFields.clear();
            return false;
        }
        // The photo's stored size is ignored; it runs from byte 0 to its end-of-image marker,
        // photoEnd.
        mImages.push_back(TMpfImage{start, i == 0 ? photoEnd : size});
        // Field positions are kept relative to the TIFF header, so Store can patch the index after
        // the photo changed size.
        mFields.push_back(
            TEntryField{static_cast<std::size_t>(entry + 4), static_cast<std::size_t>(entry + 8)});
    }
    return true;
}

bool TMpfIndex::Store(std::string& jpeg, const std::vector<TMpfImage>& images) const {
    const std::optional<TJpegSegment> segment = findIndexSegment(jpeg);
    // The images must match the loaded entries one for one, and the header must lie inside the
    // segment found now.
    if (!segment || images.size() != mFields.size() || mHeaderInSegment >= segment->Length) {
        return false;
    }
    const std::size_t headerPos = segment->Start + mHeaderInSegment;
    const std::size_t indexSize = segment->Length - mHeaderInSegment;
    tEndInd order;
    order.BigEndian = mBigEndian;
    // Patched in a copy and put back with a replacement of equal length, so the segment and
    // everything behind it keep their size.
    std::string index = jpeg.substr(headerPos, indexSize);
    for (std::size_t i = 0; i < images.size(); ++i) {
        // OffsetAt + 4 also covers the size field, 4 bytes earlier. An extra image before the
        // header could get no offset.
        if (mFields[i].OffsetAt + 4 > index.size() || (i > 0 && images[i].Start < headerPos)) {
            return false;
        }
        order.Write32(index, static_cast<std::int32_t>(images[i].Size),
                      static_cast<std::int64_t>(mFields[i].SizeAt));
        // The photo keeps offset 0; every other offset is measured from the header's position in
        // the new file.
        const std::size_t offset = i == 0 ? 0 : images[i].Start - headerPos;
        order.Write32(index, static_cast<std::int32_t>(offset),
                      static_cast<std::int64_t>(mFields[i].OffsetAt));
    }
    jpeg.replace(headerPos, indexSize, index);
    return true;
}
