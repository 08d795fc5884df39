// SPDX-License-Identifier: MIT
#include "lumora/metadata/EmbeddedPreview.h"

#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImageFormat.h"
#include "lumora/metadata/IsoBmff.h"
#include "lumora/metadata/RafHeader.h"
#include "lumora/metadata/TiffScan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

// Sniffs the container from the first kSniffBytes and lets the matching scanner list candidate
// ranges. Nothing is checked here; FindEmbeddedPreview filters them all. JPEG and unrecognised
// containers give none, so a plain JPEG never counts as its own preview.
std::vector<TByteRange> candidatesOf(TRandomSource& source, std::string_view extension) {
    const TContainerKind kind = ContainerKindOf(source.Read(0, kSniffBytes));
    switch (kind) {
    case TContainerKind::Tiff:
    case TContainerKind::Orf:
    case TContainerKind::Rw2: {
        const TTiffLayout layout = ScanTiff(source, kind == TContainerKind::Rw2);
        // A TIFF-structured file whose format is not a raw one, such as a plain TIFF, yields no
        // candidates, so its JPEG strips are never offered.
        if (!IsRawFormat(TiffFormat(layout, kind, extension))) {
            return {};
        }
        return TiffPreviewCandidates(layout, source);
    }
    case TContainerKind::Raf:
        return {ScanRaf(source).Jpeg};
    case TContainerKind::IsoBmff: {
        const TIsoLayout layout = ScanIsoBmff(source);
        return layout.Format == TImageFormat::Cr3 ? layout.Previews : std::vector<TByteRange>{};
    }
    case TContainerKind::Jpeg:
    case TContainerKind::Unknown:
        break;
    }
    return {};
}

} // namespace

std::optional<TByteRange> FindEmbeddedPreview(TRandomSource& source, std::string_view extension) {
    std::optional<TByteRange> largest;
    // A candidate wins only when it is strictly longer than the best so far, so of two equal
    // lengths the first listed stays. The two-byte marker is read last, after the range is known
    // to lie inside the source.
    for (const TByteRange& candidate : candidatesOf(source, extension)) {
        if (candidate.Length > 2 && source.Contains(candidate.Offset, candidate.Length) &&
            (!largest || candidate.Length > largest->Length) &&
            source.Read(candidate.Offset, 2) == "\xFF\xD8") {
            largest = candidate;
        }
    }
    return largest;
}

std::optional<TByteRange> FindEmbeddedPreview(const std::string& path) {
    TReadOnlyFile file;
    if (!file.Open(path)) {
        return std::nullopt;
    }
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    TFileRandomSource source(file);
    return FindEmbeddedPreview(source, extension);
}
