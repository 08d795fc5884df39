// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/RandomSource.h"

#include <optional>
#include <string>
#include <string_view>

/// The largest JPEG preview that a camera raw file embeds, as offset and length in the file, found
/// through the file's own structures without decoding any sensor data: the JPEG images of the TIFF
/// directories and SubIFDs (CR2, NEF, NRW, ARW, SR2, DNG, PEF, SRW), RW2's JpgFromRaw, the preview an
/// Olympus maker note names (ORF), the JPEG a RAF header names, and CR3's THMB and PRVW boxes. Largest
/// means most bytes; only a stream that starts with a JPEG start marker counts. Empty for files of other
/// formats and when the file holds none.
std::optional<TByteRange> FindEmbeddedPreview(const std::string& path);
/// The same for the bytes of source (the extension tells NEF from NRW and such, as for a file).
std::optional<TByteRange> FindEmbeddedPreview(TRandomSource& source, std::string_view extension);
