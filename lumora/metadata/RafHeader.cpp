// SPDX-License-Identifier: MIT
#include "lumora/metadata/RafHeader.h"

#include "lumora/metadata/EndInd.h"

#include <algorithm>
#include <string>

namespace {

// Header fields (big-endian): the JPEG's offset and length, the raw directory's offset and length.
constexpr std::int64_t kJpegOffsetPos = 84;
constexpr std::int64_t kDirectoryOffsetPos = 92;
constexpr std::int64_t kMaxDirectoryBytes = 64 * 1024;
constexpr std::int64_t kMaxDirectoryEntries = 512;

enum : std::uint16_t {
    tagRawImageFullSize = 0x0100,
    tagRawImageCroppedSize = 0x0111,
};

} // namespace

TRafLayout ScanRaf(TRandomSource& source) {
    TRafLayout layout;
    // Each header field is four bytes big-endian; Unsigned yields 0 for a field outside the file.
    const auto field = [&source](std::int64_t pos) {
        return static_cast<std::int64_t>(source.Unsigned(pos, 4, true));
    };
    const std::int64_t jpegOffset = field(kJpegOffsetPos);
    const std::int64_t jpegLength = field(kJpegOffsetPos + 4);
    // A range that runs past the file's end is dropped, leaving layout.Jpeg with 0 bytes.
    if (jpegOffset > 0 && jpegLength > 0 && source.Contains(jpegOffset, jpegLength)) {
        layout.Jpeg = {jpegOffset, jpegLength};
    }

    // The raw directory: a count, then entries of tag, size and that many bytes of data (big-endian).
    const std::int64_t directoryOffset = field(kDirectoryOffsetPos);
    // Capped at 64 KiB so a crafted length cannot force a large read; Read returns fewer bytes, or
    // none, when the directory lies partly or wholly outside.
    const std::int64_t directoryLength = std::min(field(kDirectoryOffsetPos + 4), kMaxDirectoryBytes);
    const std::string bytes = source.Read(directoryOffset, directoryLength);
    tEndInd directory;
    directory.Buffer = bytes;
    directory.BigEndian = true;
    const std::int64_t count =
        std::min<std::int64_t>(static_cast<std::uint32_t>(directory.Read32(0)), kMaxDirectoryEntries);
    std::int64_t fullWidth = 0;
    std::int64_t fullHeight = 0;
    std::int64_t at = 4;
    // The loop also stops once the next 4-byte entry head would pass the bytes read.
    for (std::int64_t i = 0; i < count && directory.Contains(at, 4); ++i) {
        const std::uint16_t tag = directory.Read16(at);
        const std::uint16_t size = directory.Read16(at + 2);
        const std::int64_t data = at + 4;
        if (size >= 4 && directory.Contains(data, 4)) {
            // Sizes are stored height first.
            const std::int64_t height = directory.Read16(data);
            const std::int64_t width = directory.Read16(data + 2);
            if (tag == tagRawImageCroppedSize) {
                layout.Width = width;
                layout.Height = height;
            } else if (tag == tagRawImageFullSize) {
                fullWidth = width;
                fullHeight = height;
            }
        }
        // The next entry starts behind this one's data; a size of 0 still advances past the 4-byte
        // head.
        at = data + size;
    }
    // The cropped size wins only when both values are positive; otherwise the full size, possibly
    // 0, is used.
    if (layout.Width <= 0 || layout.Height <= 0) {
        layout.Width = fullWidth;
        layout.Height = fullHeight;
    }
    return layout;
}
