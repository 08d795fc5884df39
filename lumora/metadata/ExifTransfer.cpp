// SPDX-License-Identifier: MIT
#include "lumora/metadata/ExifTransfer.h"

#include "lumora/metadata/ImageInfo.h"
#include "lumora/metadata/TagEntry.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>

namespace {

constexpr std::uint16_t kOrientation = 0x0112;
constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kPixelX = 0xA002;
constexpr std::uint16_t kPixelY = 0xA003;
constexpr std::size_t kMaxValue = 4096;
// An APP1 segment's length field counts itself; the segment holds at most 65533 bytes behind it.
constexpr std::size_t kMaxSegmentPayload = 0xFFFF - 2;

/// The describing texts of IFD0 that belong to the photo, not to one of its encodings.
constexpr std::array<std::uint16_t, 7> kImageTags{0x010E, 0x010F, 0x0110, 0x0131, 0x0132, 0x013B, 0x8298};

/// Tags that point into the file they came from, or describe data the new file does not have.
constexpr std::array<std::uint16_t, 6> kNotCopied{kExifPointer, kGpsPointer, 0x83BB, 0x8773, 0x927C, 0xA005};

enum class TTarget { None, Image, Exif, Gps };

TTarget targetOf(std::uint16_t tag, std::string_view name) {
    if (tag <= 30 && name.starts_with("GPS")) {
        return TTarget::Gps;
    }
    if (std::find(kImageTags.begin(), kImageTags.end(), tag) != kImageTags.end()) {
        return TTarget::Image;
    }
    if (tag >= 0x829A && tag <= 0xA4FF && tag != kPixelX && tag != kPixelY &&
        std::find(kNotCopied.begin(), kNotCopied.end(), tag) == kNotCopied.end()) {
        return TTarget::Exif;
    }
    return TTarget::None;
}

struct TValue {
    std::uint16_t Format = 0;
    std::uint32_t Count = 0;
    std::string Bytes; ///< in the segment's byte order
};
using TDirectory = std::map<std::uint16_t, TValue>;

/// The bytes of one component unit that change places with the byte order (a rational's two numbers
/// each turn on their own).
int swapUnit(std::uint16_t format) {
    switch (format) {
    case fmtShort:
    case fmtSShort:
        return 2;
    case fmtLong:
    case fmtSLong:
    case fmtRational:
    case fmtSRational:
    case fmtFloat:
        return 4;
    case fmtDouble:
        return 8;
    default:
        return 1;
    }
}

std::string inOrder(std::string_view raw, std::uint16_t format, bool from, bool to) {
    std::string bytes(raw);
    const auto unit = static_cast<std::size_t>(swapUnit(format));
    if (from != to && unit > 1) {
        for (std::size_t at = 0; at + unit <= bytes.size(); at += unit) {
            std::reverse(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         bytes.begin() + static_cast<std::ptrdiff_t>(at + unit));
        }
    }
    return bytes;
}

class TTiffWriter {
public:
    explicit TTiffWriter(bool bigEndian) : mBig(bigEndian) {}

    [[nodiscard]] std::string Number(std::uint32_t value, int width) const {
        std::string out(static_cast<std::size_t>(width), '\0');
        for (int i = 0; i < width; ++i) {
            const int shift = mBig ? 8 * (width - 1 - i) : 8 * i;
            out[static_cast<std::size_t>(i)] = static_cast<char>((value >> shift) & 0xFF);
        }
        return out;
    }
    [[nodiscard]] TValue Short(std::uint32_t value) const { return {fmtShort, 1, Number(value, 2)}; }
    [[nodiscard]] TValue Long(std::uint32_t value) const { return {fmtLong, 1, Number(value, 4)}; }

    /// Bytes a directory takes with its values, at an even position.
    static std::size_t SizeOf(const TDirectory& directory) {
        std::size_t size = 2 + 12 * directory.size() + 4;
        for (const auto& [tag, value] : directory) {
            if (value.Bytes.size() > 4) {
                size += value.Bytes.size() + (value.Bytes.size() % 2);
            }
        }
        return size;
    }

    /// Appends `directory` at TIFF offset `at` (the end of `tiff`).
    void Append(std::string& tiff, const TDirectory& directory) const {
        auto valueAt = static_cast<std::uint32_t>(tiff.size() + 2 + 12 * directory.size() + 4);
        std::string values;
        tiff += Number(static_cast<std::uint32_t>(directory.size()), 2);
        for (const auto& [tag, value] : directory) {
            tiff += Number(tag, 2) + Number(value.Format, 2) + Number(value.Count, 4);
            if (value.Bytes.size() <= 4) {
                tiff += value.Bytes + std::string(4 - value.Bytes.size(), '\0');
                continue;
            }
            tiff += Number(valueAt, 4);
            values += value.Bytes;
            if (value.Bytes.size() % 2 != 0) {
                values += '\0';
            }
            valueAt += static_cast<std::uint32_t>(value.Bytes.size() + (value.Bytes.size() % 2));
        }
        tiff += Number(0, 4) + values;
    }

private:
    bool mBig;
};

} // namespace

std::string ExifSegmentForJpeg(const TImageInfo& exif, int width, int height) {
    const bool big = exif.BigEndian;
    const TTiffWriter writer(big);
    TDirectory image;
    TDirectory exifDirectory;
    TDirectory gps;
    for (std::size_t i = 0; i < exif.Tags.size(); ++i) {
        if (exif.Tags.GroupAt(i) != 0) {
            continue;
        }
        // Values the reader added (a computed 35 mm focal length) have no format of their own: only
        // what the photo holds is carried over.
        const std::uint16_t format = exif.Tags.FormatAt(i);
        const TTagEntry& entry = exif.Tags[i];
        const std::string_view raw = exif.Tags.RawAt(i);
        const int unit = BytesPerComponent(format);
        const TTarget target = targetOf(entry.TagNo, entry.Name);
        // A value cut short by the end of its data, or too large for a segment of its own, stays behind.
        if (target == TTarget::None || unit == 0 || raw.empty() ||
            raw.size() % static_cast<std::size_t>(unit) != 0 || raw.size() > kMaxValue) {
            continue;
        }
        TDirectory& directory = target == TTarget::Image  ? image
                                : target == TTarget::Exif ? exifDirectory
                                                          : gps;
        // The first value of a tag is the photo's own; later ones come from the raw data's directories.
        directory.try_emplace(entry.TagNo,
                              TValue{format,
                                     static_cast<std::uint32_t>(raw.size() / static_cast<std::size_t>(unit)),
                                     inOrder(raw, format, exif.Tags.BigEndianAt(i, big), big)});
    }
    if (image.empty() && exifDirectory.empty() && gps.empty()) {
        return {};
    }
    image[kOrientation] = writer.Short(1);
    exifDirectory[kPixelX] = writer.Long(static_cast<std::uint32_t>(std::max(width, 0)));
    exifDirectory[kPixelY] = writer.Long(static_cast<std::uint32_t>(std::max(height, 0)));
    // The pointers take their room first, so the directories' sizes are known before their offsets.
    image[kExifPointer] = writer.Long(0);
    if (!gps.empty()) {
        image[kGpsPointer] = writer.Long(0);
    }
    const std::size_t exifAt = 8 + TTiffWriter::SizeOf(image);
    const std::size_t gpsAt = exifAt + TTiffWriter::SizeOf(exifDirectory);
    image[kExifPointer] = writer.Long(static_cast<std::uint32_t>(exifAt));
    if (!gps.empty()) {
        image[kGpsPointer] = writer.Long(static_cast<std::uint32_t>(gpsAt));
    }
    std::string tiff =
        (big ? std::string("MM") : std::string("II")) + writer.Number(42, 2) + writer.Number(8, 4);
    writer.Append(tiff, image);
    writer.Append(tiff, exifDirectory);
    if (!gps.empty()) {
        writer.Append(tiff, gps);
    }
    const std::string payload = std::string("Exif\0\0", 6) + tiff;
    if (payload.size() > kMaxSegmentPayload) {
        return {};
    }
    const auto length = static_cast<std::uint32_t>(payload.size() + 2);
    std::string segment("\xFF\xE1", 2);
    segment += static_cast<char>(length >> 8);
    segment += static_cast<char>(length & 0xFF);
    return segment + payload;
}
