// SPDX-License-Identifier: MIT
#pragma once

// The body the container fuzz targets share: read the bytes as an image of their format, render every
// section, the summary and the cells, and look for the embedded preview, which must lie inside.

#include "lumora/metadata/EmbeddedPreview.h"
#include "lumora/metadata/ImgData.h"
#include "lumora/metadata/MetadataSections.h"
#include "lumora/metadata/RandomSource.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace fuzzcontainer {

/// Extensions the first byte of an input chooses from: they tell some raw families apart.
inline constexpr std::array<std::string_view, 8> kExtensions{".nef", ".nrw", ".arw",  ".sr2",
                                                             ".dng", ".tif", ".heic", ""};

inline std::string_view ExtensionOf(unsigned char selector) {
    return kExtensions[selector % kExtensions.size()];
}

inline void Exercise(std::string_view bytes, std::string_view extension) {
    TMemoryRandomSource source(bytes);
    TimgData image(255);
    image.ReadImageSource(source, extension);
    for (const TMetadataSection& section : MetadataSections(image)) {
        for (const std::string& line : section.Lines) {
            static_cast<void>(line.size());
        }
    }
    static_cast<void>(SummaryText(image));
    static_cast<void>(ImageListCells(image));
    static_cast<void>(FormatTypeName(image.Container.Format));
    const std::optional<TByteRange> preview = FindEmbeddedPreview(source, extension);
    if (preview && !source.Contains(preview->Offset, preview->Length)) {
        std::abort(); // a preview must lie inside the file
    }
}

} // namespace fuzzcontainer
