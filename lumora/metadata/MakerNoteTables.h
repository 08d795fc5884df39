// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

/// What a maker table says about one tag number.
struct TMakerTag {
    /// The maker record of the first row with the number (group 1, caption completed: the name when
    /// empty); null when the table lists no such tag (no row, a "Skip" row first, or tag number 0).
    const TTagEntry* Record = nullptr;
    std::string_view ValueList; ///< the value list of the last row with the number
};

/// The tags of one of these tables by number, looked up without walking the table: a maker directory
/// asks for every entry.
class TMakerTags {
public:
    TMakerTags() = default;
    TMakerTags(std::span<const TTagRow> table, const std::vector<TTagEntry>& records);
    [[nodiscard]] TMakerTag Find(std::uint16_t tagNo) const;

private:
    std::vector<std::pair<std::uint16_t, TMakerTag>> mTags; ///< sorted by number
};

/// The tags of a table above; an empty set for any other table.
const TMakerTags& MakerTags(std::span<const TTagRow> table);
