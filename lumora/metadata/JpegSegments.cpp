// SPDX-License-Identifier: MIT
#include "lumora/metadata/JpegSegments.h"

namespace {

constexpr int kStartOfScan = 0xDA;
constexpr int kEndOfImage = 0xD9;

// The cast to unsigned char makes bytes 0x80 to 0xFF read as 128 to 255 on platforms where char is
// signed.
int byteAt(std::string_view bytes, std::size_t pos) {
    return static_cast<unsigned char>(bytes[pos]);
}

/// Markers that stand alone, without a length field: TEM and the restart markers.
bool standsAlone(int marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

} // namespace

// The walk requires the start-of-image marker at byte 0. Each step expects 0xFF at pos, so any
// other byte there ends the walk.
std::vector<TJpegSegment> JpegSegmentsUpToScan(std::string_view jpeg) {
    std::vector<TJpegSegment> segments;
    if (jpeg.size() < 2 || byteAt(jpeg, 0) != 0xFF || byteAt(jpeg, 1) != 0xD8) {
        return segments;
    }
    std::size_t pos = 2;
    while (pos < jpeg.size() && byteAt(jpeg, pos) == 0xFF) {
        std::size_t markerPos = pos;
        // Any number of fill bytes may come before a marker; the last 0xFF is the marker's own.
        while (markerPos + 1 < jpeg.size() && byteAt(jpeg, markerPos + 1) == 0xFF) {
            ++markerPos;
        }
        if (markerPos + 1 >= jpeg.size()) {
            break;
        }
        const int marker = byteAt(jpeg, markerPos + 1);
        // A 0x00 after 0xFF is a stuffed byte, not a marker, and end of image has no segments
        // after it. Both stop the walk.
        if (marker == 0x00 || marker == kEndOfImage) {
            break;
        }
        if (standsAlone(marker)) {
            pos = markerPos + 2;
            continue;
        }
        if (markerPos + 4 > jpeg.size()) {
            break;
        }
        const std::size_t length = (static_cast<std::size_t>(byteAt(jpeg, markerPos + 2)) << 8) |
                                   static_cast<std::size_t>(byteAt(jpeg, markerPos + 3));
        // The length counts its own two bytes and must fit in the bytes after the marker. FF E1 00
        // 10 at markerPos 2 gives length 16, a segment Length of 18, and the next pos of 20.
        if (length < 2 || length > jpeg.size() - markerPos - 2) {
            break;
        }
        segments.push_back(TJpegSegment{marker, markerPos, length + 2});
        // Entropy-coded data follows the start of scan, so the walk ends after recording it.
        if (marker == kStartOfScan) {
            break;
        }
        pos = markerPos + 2 + length;
    }
    return segments;
}

std::optional<TJpegSegment> FindExifSegment(std::string_view jpeg) {
    for (const TJpegSegment& segment : JpegSegmentsUpToScan(jpeg)) {
        // The comparison covers all six bytes, including both NULs. A payload shorter than six
        // bytes yields a shorter substring and never matches.
        if (segment.Marker == 0xE1 && segment.Payload(jpeg).substr(0, 6) == std::string_view("Exif\0\0", 6)) {
            return segment;
        }
    }
    return std::nullopt;
}

bool IsProgressiveJpeg(std::string_view jpeg) {
    for (const TJpegSegment& segment : JpegSegmentsUpToScan(jpeg)) {
        // SOF2, SOF6, SOF10 and SOF14 are the progressive frame markers.
        switch (segment.Marker) {
        case 0xC2:
        case 0xC6:
        case 0xCA:
        case 0xCE:
            return true;
        default:
            break;
        }
    }
    return false;
}
