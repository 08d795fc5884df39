// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

/// One marker segment of a JPEG stream, as positions into that stream.
struct TJpegSegment {
    int Marker = 0;         ///< 0xE1 for APP1, 0xC0 for a baseline frame header and so on
    std::size_t Start = 0;  ///< position of the 0xFF that opens the marker
    std::size_t Length = 0; ///< bytes from Start to the end of the payload (marker and length field included)

    /// The payload behind the length field, inside `jpeg` (the stream the positions refer to).
    [[nodiscard]] std::string_view Payload(std::string_view jpeg) const {
        return jpeg.substr(Start + 4, Length - 4);
    }
};

/// The segments from the start of image up to and including the start of scan, in stream order. Fill
/// bytes between segments are skipped. The walk stops at the first segment whose length runs past the
/// stream or that is no marker: what was read up to there is returned. Empty for a stream without the
/// start-of-image marker.
std::vector<TJpegSegment> JpegSegmentsUpToScan(std::string_view jpeg);

/// The first APP1 segment with an Exif header ("Exif\0\0") before the start of scan.
std::optional<TJpegSegment> FindExifSegment(std::string_view jpeg);

/// True when the frame header before the scan says progressive coding (SOF2, SOF6, SOF10, SOF14).
bool IsProgressiveJpeg(std::string_view jpeg);
