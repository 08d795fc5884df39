// SPDX-License-Identifier: MIT
// libFuzzer entry: arbitrary bytes through the reader, the section protocol, the summary and the
// thumbnail directory. The first byte chooses JPEG or TIFF reading.
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool asTiff = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    TimgData image(255);
    image.ReadImageBytes(bytes, asTiff);
    for (const TMetadataSection& section : MetadataSections(image)) {
        for (const std::string& line : section.Lines) {
            static_cast<void>(line.size());
        }
    }
    static_cast<void>(SummaryText(image));
    static_cast<void>(ImageListCells(image));
    if (image.Exif != nullptr) {
        image.Exif->PatchImageSize(1, 2);
    }
    return 0;
}
