// SPDX-License-Identifier: MIT
// Stand-in until the maker-note decoder is part of the library: no maker table applies.
#include "lumora/metadata/MetadataHooks.h"

bool DecodeMakerNote(TImageInfo& /*info*/) {
    return false;
}
