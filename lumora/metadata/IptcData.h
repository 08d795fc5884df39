// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

class TimgData;

/// The datasets of records 2 (application) and 8 (subfile) that get a readable caption. A row named
/// "SKIP" is read but never listed.
std::span<const TTagRow> IptcTable();

/// The IPTC-IIM datasets of an image's first APP13 segment.
class TIPTCdata {
public:
    explicit TIPTCdata(const TimgData& parent) : mParent(&parent) {}

    /// One line "Caption = value" per dataset of records 2 and 8, in file order. `segmentBytes` is the
    /// segment as stored in the image (two length bytes first). Values are the dataset bytes as they stand.
    [[nodiscard]] std::vector<std::string> IptcLines(std::string_view segmentBytes) const;

    [[nodiscard]] const TimgData& Parent() const { return *mParent; }

private:
    const TimgData* mParent;
};
