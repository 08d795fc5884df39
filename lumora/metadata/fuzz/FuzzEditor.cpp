// SPDX-License-Identifier: MIT
// libFuzzer entry: arbitrary bytes as a JPEG file through the segment walk, the Exif editor (values,
// thumbnail replaced by smaller, equal and larger ones) and the Multi-Picture index. An edit the editor
// accepts must leave a segment it reads again with the new thumbnail; an index stored with the positions
// it was read with must read the same again.
#include "lumora/metadata/ExifEditor.h"
#include "lumora/metadata/JpegSegments.h"
#include "lumora/metadata/MpfIndex.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void editExif(std::string_view jpeg) {
    const std::optional<TJpegSegment> segment = FindExifSegment(jpeg);
    TExifEditor exif;
    if (!segment || !exif.Load(jpeg.substr(segment->Start, segment->Length))) {
        return;
    }
    // Values in an editor of their own: a crafted value may lie on the structure itself, and changing it
    // may leave a segment that no longer reads.
    TExifEditor values;
    values.Load(exif.Segment());
    for (const TExifDirectory directory :
         {TExifDirectory::Image, TExifDirectory::Exif, TExifDirectory::Thumbnail}) {
        for (const std::uint16_t tag :
             {exifImageWidth, exifImageLength, exifOrientation, exifPixelXDimension}) {
            if (const std::optional<std::uint32_t> value = values.Value(directory, tag)) {
                values.SetValue(directory, tag, *value ^ 1);
            }
        }
    }
    const std::size_t old = exif.Thumbnail().size();
    const std::size_t room = exif.ThumbnailRoom();
    for (const std::size_t size : {std::size_t{1}, old / 2, old, room, room + 1, old + 1000}) {
        const std::string replacement(size, static_cast<char>(0xA5));
        if (!exif.ReplaceThumbnail(replacement)) {
            continue;
        }
        TExifEditor again;
        if (size == 0 || size > room || exif.Thumbnail() != replacement || !again.Load(exif.Segment()) ||
            again.Thumbnail() != replacement) {
            std::abort();
        }
    }
}

void rewriteIndex(std::string_view jpeg) {
    const std::size_t end = JpegPictureEnd(jpeg);
    TMpfIndex index;
    if (end == std::string_view::npos || !index.Load(jpeg, end)) {
        return;
    }
    std::string copy(jpeg);
    TMpfIndex again;
    if (!index.Store(copy, index.Images()) || !again.Load(copy, end) ||
        again.Images().size() != index.Images().size()) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view jpeg(reinterpret_cast<const char*>(data), size);
    static_cast<void>(IsProgressiveJpeg(jpeg));
    editExif(jpeg);
    rewriteIndex(jpeg);
    return 0;
}
