// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

class TimgData;

/// The IPTC-IIM datasets of an image's first APP13 segment.
class TIPTCdata {
public:
    explicit TIPTCdata(const TimgData& parent) : mParent(&parent) {}

    /// One line "Caption = value" per dataset of records 2 and 8, in file order. `segmentBytes` is the
    /// segment as stored in the image (two length bytes first). Values are the dataset bytes, sanitised
    /// for showing (control characters as '.', long texts cut).
    [[nodiscard]] std::vector<std::string> IptcLines(std::string_view segmentBytes) const;

    [[nodiscard]] const TimgData& Parent() const { return *mParent; }

private:
    const TimgData* mParent;
};
