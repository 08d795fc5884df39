// SPDX-License-Identifier: MIT
#include "lumora/metadata/IptcData.h"

#include "lumora/metadata/TagEntry.h"
#include "lumora/metadata/ValueRendering.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

// The datasets of records 2 (application) and 8 (subfile) that get a readable caption. A row named
// "SKIP" is read but never listed.
constexpr std::array<TTagRow, 49> kIptcRows{{
    {.TagNo = 0, .Name = "SKIP", .Caption = "Record Version", .RecordNo = 2, .Size = 64},
    {.TagNo = 3, .Name = "ObjectType", .Caption = "Object Type Ref", .RecordNo = 2, .Size = 67},
    {.TagNo = 4, .Name = "ObjectAttr", .Caption = "Object Attribute Ref", .RecordNo = 2, .Size = 67},
    {.TagNo = 5, .Name = "ObjectName", .Caption = "Object name", .RecordNo = 2, .Size = 64},
    {.TagNo = 7, .Name = "EditStatus", .Caption = "Edit Status", .RecordNo = 2, .Size = 64},
    {.TagNo = 8, .Name = "EditorialUpdate", .Caption = "Editorial Update", .RecordNo = 2, .Size = 2},
    {.TagNo = 10, .Name = "Urgency", .Caption = "Urgency", .RecordNo = 2, .Size = 1},
    {.TagNo = 12, .Name = "SubRef", .Caption = "Subject Reference", .RecordNo = 2, .Size = 236},
    {.TagNo = 15, .Name = "Category", .Caption = "Category", .RecordNo = 2, .Size = 3},
    {.TagNo = 20, .Name = "SuppCategory", .Caption = "Supplemental category", .RecordNo = 2, .Size = 32},
    {.TagNo = 22, .Name = "FixtureID", .Caption = "Fixture ID", .RecordNo = 2, .Size = 32},
    {.TagNo = 25, .Name = "Keywords", .Caption = "Keywords", .RecordNo = 2, .Size = 64},
    {.TagNo = 26, .Name = "ContentLocCode", .Caption = "Content Location Code", .RecordNo = 2, .Size = 3},
    {.TagNo = 27, .Name = "ContentLocName", .Caption = "Content Location Name", .RecordNo = 2, .Size = 64},
    {.TagNo = 30, .Name = "ReleaseDate", .Caption = "Release Date", .RecordNo = 2, .Size = 8},
    {.TagNo = 35, .Name = "ReleaseTime", .Caption = "Release Time", .RecordNo = 2, .Size = 11},
    {.TagNo = 37, .Name = "ExpireDate", .Caption = "Expiration Date", .RecordNo = 2, .Size = 8},
    {.TagNo = 38, .Name = "ExpireTime", .Caption = "Expiration Time", .RecordNo = 2, .Size = 11},
    {.TagNo = 40, .Name = "SpecialInstru", .Caption = "Special Instructions", .RecordNo = 2, .Size = 256},
    {.TagNo = 42, .Name = "ActionAdvised", .Caption = "Action Advised", .RecordNo = 2, .Size = 2},
    {.TagNo = 45, .Name = "RefService", .Caption = "Reference Service", .RecordNo = 2, .Size = 10},
    {.TagNo = 47, .Name = "RefDate", .Caption = "Reference Date", .RecordNo = 2, .Size = 8},
    {.TagNo = 50, .Name = "RefNumber", .Caption = "Reference Number", .RecordNo = 2, .Size = 8},
    {.TagNo = 55, .Name = "DateCreated", .Caption = "Date created", .RecordNo = 2, .Size = 8},
    {.TagNo = 60, .Name = "TimeCreated", .Caption = "Time created", .RecordNo = 2, .Size = 11},
    {.TagNo = 62, .Name = "DigitizeDate", .Caption = "Digital Creation Date", .RecordNo = 2, .Size = 8},
    {.TagNo = 63, .Name = "DigitizeTime", .Caption = "Digital Creation Time", .RecordNo = 2, .Size = 11},
    {.TagNo = 65, .Name = "OriginatingProgram", .Caption = "Originating Program", .RecordNo = 2, .Size = 32},
    {.TagNo = 70, .Name = "ProgramVersion", .Caption = "Program version", .RecordNo = 2, .Size = 10},
    {.TagNo = 75, .Name = "ObjectCycle", .Caption = "Object Cycle", .RecordNo = 2, .Size = 1},
    {.TagNo = 80, .Name = "ByLine", .Caption = "ByLine", .RecordNo = 2, .Size = 32},
    {.TagNo = 85, .Name = "ByLineTitle", .Caption = "ByLine Title", .RecordNo = 2, .Size = 32},
    {.TagNo = 90, .Name = "City", .Caption = "City", .RecordNo = 2, .Size = 32},
    {.TagNo = 92, .Name = "SubLocation", .Caption = "Sublocation", .RecordNo = 2, .Size = 32},
    {.TagNo = 95, .Name = "State", .Caption = "Province/State", .RecordNo = 2, .Size = 32},
    {.TagNo = 100,
     .Name = "LocationCode",
     .Caption = "Country/Primary Location Code",
     .RecordNo = 2,
     .Size = 3},
    {.TagNo = 101,
     .Name = "LocationName",
     .Caption = "Country/Primary Location Name",
     .RecordNo = 2,
     .Size = 64},
    {.TagNo = 103,
     .Name = "TransmissionRef",
     .Caption = "Original Transmission Reference",
     .RecordNo = 2,
     .Size = 32},
    {.TagNo = 105, .Name = "ImageHeadline", .Caption = "Image headline", .RecordNo = 2, .Size = 256},
    {.TagNo = 110, .Name = "ImageCredit", .Caption = "Image credit", .RecordNo = 2, .Size = 32},
    {.TagNo = 115, .Name = "Source", .Caption = "Source", .RecordNo = 2, .Size = 32},
    {.TagNo = 116, .Name = "Copyright", .Caption = "Copyright Notice", .RecordNo = 2, .Size = 128},
    {.TagNo = 118, .Name = "Contact", .Caption = "Contact", .RecordNo = 2, .Size = 128},
    {.TagNo = 120, .Name = "ImageCaption", .Caption = "Image caption", .RecordNo = 2, .Size = 2000},
    {.TagNo = 122,
     .Name = "ImageCaptionWriter",
     .Caption = "Image caption writer",
     .RecordNo = 2,
     .Size = 32},
    {.TagNo = 130, .Name = "ImageType", .Caption = "Image type", .RecordNo = 2, .Size = 2},
    {.TagNo = 131, .Name = "Orientation", .Caption = "Image Orientation", .RecordNo = 2, .Size = 1},
    {.TagNo = 135, .Name = "LangID", .Caption = "Language ID", .RecordNo = 2, .Size = 3},
    {.TagNo = 10, .Name = "Subfile", .Caption = "Subfile", .RecordNo = 8, .Size = 2},
}};

// The identifier whose end marks where the search for the first dataset begins; its 13 characters
// set both possible start positions below.
constexpr std::string_view kPhotoshopId = "Photoshop 3.0";
// A dataset starts with this tag marker, then the record and dataset numbers and a 16-bit length.
constexpr unsigned char kDatasetMarker = 0x1C;

// Returns the first table row whose record and dataset numbers both match, by a linear scan over
// the 49 rows; a null result makes the caller list the dataset under a generic Custom_ name
// instead of a caption.
const TTagRow* findRow(unsigned record, unsigned dataset) {
    for (const TTagRow& row : kIptcRows) {
        if (row.RecordNo == record && row.TagNo == dataset) {
            return &row;
        }
    }
    return nullptr;
}

// Only these two records produce lines, and the same test decides whether a marker byte found
// during the search really starts a dataset.
bool isListedRecord(unsigned record) {
    return record == 2 || record == 8;
}

} // namespace

std::vector<std::string> TIPTCdata::IptcLines(std::string_view segmentBytes) const {
    // A private copy per call: no state outlives the call, so two images never share buffer contents.
    const std::string iptcBuffer(segmentBytes);
    // All later positions are zero-based offsets into this copy, so every read below stays bounded
    // by this length.
    const std::size_t length = iptcBuffer.size();
    const auto byteAt = [&iptcBuffer](std::size_t zeroBased) {
        return static_cast<unsigned char>(iptcBuffer[zeroBased]);
    };

    // The resource blocks before the first dataset are not interpreted: the first marker byte followed
    // by a listed record number starts the datasets. Without the identifier the search starts near the
    // segment start, where the identifier would have ended.
    const std::size_t idPos = iptcBuffer.find(kPhotoshopId);
    // With the identifier at offset 2 (just behind the two length bytes) the search starts at 2 +
    // 13 = 15; without it, it starts at 13 - 1 = 12.
    const std::size_t start =
        (idPos == std::string::npos) ? kPhotoshopId.size() - 1 : idPos + kPhotoshopId.size();
    // Stays at length when no dataset start is found; the cursor then becomes length + 1, the loop
    // never runs and the result is empty.
    std::size_t marker = length;
    // The i + 1 < length bound keeps the record-number lookahead inside the buffer.
    for (std::size_t i = start; i + 1 < length; ++i) {
        if (byteAt(i) == kDatasetMarker && isListedRecord(byteAt(i + 1))) {
            marker = i;
            break;
        }
    }

    std::vector<std::string> lines;
    // cursor: the record-number byte of the dataset being read (zero-based).
    std::size_t cursor = marker + 1;
    // Four header bytes must remain: record, dataset and the two length bytes.
    while (cursor + 4 <= length) {
        const unsigned record = byteAt(cursor);
        const unsigned dataset = byteAt(cursor + 1);
        // The extended-length flag is not honoured: the two bytes are taken as a plain length.
        const std::size_t dataLength = (std::size_t{byteAt(cursor + 2)} << 8) | byteAt(cursor + 3);
        // The cursor now points at the first value byte.
        cursor += 4;
        const std::size_t available = length - cursor;
        // The value is clipped to what the buffer still holds: with length 100 and cursor 96, a
        // declared length of 10 yields only 4 bytes, and the check below then ends the walk.
        std::string_view data = std::string_view(iptcBuffer).substr(cursor, std::min(dataLength, available));
        // A zero byte closing the value is a terminator some programs write, not text.
        while (!data.empty() && data.back() == '\0') {
            data.remove_suffix(1);
        }
        // Datasets of other records add no line but are still stepped over, so the walk continues
        // past them.
        if (isListedRecord(record)) {
            const TTagRow* row = findRow(record, dataset);
            if (row == nullptr) {
                // A listed record with an unknown dataset number is still shown; dataset 200 of
                // record 2 gives "Custom_200 = value".
                lines.push_back("Custom_" + std::to_string(dataset) + " = " + SanitizeText(data));
            } else if (row->Name != "SKIP") {
                lines.push_back(std::string(row->Caption) + " = " + SanitizeText(data));
            }
        }
        // When the value reaches or overruns the buffer end, no further header can follow, so the
        // walk stops here.
        if (dataLength >= available) {
            break;
        }
        // Steps over the next dataset's marker byte without checking it.
        cursor += dataLength + 1;
    }
    // The lines come out in file order, one per listed dataset that is not suppressed, so repeated
    // datasets such as several keywords each get their own line.
    return lines;
}
