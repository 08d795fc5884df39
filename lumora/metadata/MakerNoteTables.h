// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <span>

// The maker-note tag tables. A row whose name is "Skip" in any case suppresses its tag; an empty
// caption means the caption is the name.

std::span<const TTagRow> NikonTable1();
std::span<const TTagRow> NikonTable2();
std::span<const TTagRow> OlympusTable();
std::span<const TTagRow> CasioTable1();
std::span<const TTagRow> CasioTable2();
std::span<const TTagRow> FujiTable();
std::span<const TTagRow> CanonTable();
std::span<const TTagRow> SeikoTable();
std::span<const TTagRow> SanyoTable();
std::span<const TTagRow> MinoltaTable();

/// The maker record of a row of one of these tables: group 1, caption completed (the name when empty).
const TTagEntry& MakerRecord(std::span<const TTagRow> table, const TTagRow& row);
