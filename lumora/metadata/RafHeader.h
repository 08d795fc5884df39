// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/RandomSource.h"

#include <cstdint>

/// What the header of a Fujifilm RAF file says: where its embedded JPEG lies (which carries the Exif
/// data) and the picture size from its raw directory. Offsets are file offsets.
struct TRafLayout {
    TByteRange Jpeg;        ///< the embedded JPEG; 0 bytes when the header names none inside the file
    std::int64_t Width = 0; ///< RawImageCroppedSize, else RawImageFullSize; 0 when not given
    std::int64_t Height = 0;
};

/// Reads the header and the raw directory of a RAF file ("FUJIFILMCCD-RAW " first).
TRafLayout ScanRaf(TRandomSource& source);
