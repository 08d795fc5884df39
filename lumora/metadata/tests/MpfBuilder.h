// SPDX-License-Identifier: MIT
#pragma once

// Builds files with a Multi-Picture index (APP2 "MPF") as cameras write them: the photo, then the images the
// index names appended behind its end.

#include "lumora/metadata/JpegSegments.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <string>
#include <vector>

namespace exiftest {

/// `photo` with an index (little-endian) inserted behind its first segment that names the photo and each
/// of `appended`, which follow the photo in that order; `trailer` comes last. `offsetShift` is added to
/// every appended image's recorded offset (0 for a correct index).
inline std::string WithMpfIndex(const std::string& photo, const std::vector<std::string>& appended,
                                const std::string& trailer = {}, std::int64_t offsetShift = 0) {
    const TJpegSegment first = JpegSegmentsUpToScan(photo).front();
    const std::size_t insertAt = first.Start + first.Length;
    const auto count = static_cast<std::uint32_t>(appended.size() + 1);
    const std::size_t payloadSize = 4 + 8 + 2 + 3 * 12 + 4 + 16 * count;
    const std::size_t photoSize = photo.size() + 4 + payloadSize;
    const std::size_t header = insertAt + 4 + 4; // marker, length, "MPF\0"
    std::string payload =
        std::string("MPF\0", 4) + "II" + Bytes(42, 2, false) + Bytes(8, 4, false) + Bytes(3, 2, false);
    payload += Bytes(0xB000, 2, false) + Bytes(7, 2, false) + Bytes(4, 4, false) + "0100";
    payload += Bytes(0xB001, 2, false) + Bytes(4, 2, false) + Bytes(1, 4, false) + Bytes(count, 4, false);
    payload +=
        Bytes(0xB002, 2, false) + Bytes(7, 2, false) + Bytes(16 * count, 4, false) + Bytes(50, 4, false);
    payload += Bytes(0, 4, false);
    payload += Bytes(0x00030000, 4, false) + Bytes(static_cast<std::uint32_t>(photoSize), 4, false) +
               Bytes(0, 4, false) + Bytes(0, 4, false);
    std::size_t start = photoSize;
    for (const std::string& image : appended) {
        payload += Bytes(0x00010001, 4, false) + Bytes(static_cast<std::uint32_t>(image.size()), 4, false) +
                   Bytes(static_cast<std::uint32_t>(static_cast<std::int64_t>(start - header) + offsetShift),
                         4, false) +
                   Bytes(0, 4, false);
        start += image.size();
    }
    std::string result = photo.substr(0, insertAt) + "\xFF\xE2" +
                         Bytes(static_cast<std::uint32_t>(payload.size() + 2), 2, true) + payload +
                         photo.substr(insertAt);
    for (const std::string& image : appended) {
        result += image;
    }
    return result + trailer;
}

} // namespace exiftest
