// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <cstdint>
#include <span>
#include <string_view>

/// Which table applies to a directory and into which list its tags go.
enum class TDirKind { Main, Gps, Thumbnail };

/// The standard table: 251 rows, the last one "Unknown" with TagNo 0.
std::span<const TTagRow> StandardTagTable();
/// The GPS table: 31 rows, tag number = row index.
std::span<const TTagRow> GpsTagTable();

/// Record of the table row for a tag of a directory of the given kind, caption completed (rows without
/// one get SplitCaption of their name); the row "Unknown" (TagNo 0) when the table has no such tag.
const TTagEntry& LookupStandardTag(std::uint16_t tagNo, TDirKind kind);
/// Record of the first standard row with that name (case-insensitive); the "Unknown" row otherwise.
const TTagEntry& StandardTagByName(std::string_view name);
