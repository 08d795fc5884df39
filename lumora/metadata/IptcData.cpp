// SPDX-License-Identifier: MIT
#include "lumora/metadata/IptcData.h"

#include "lumora/metadata/TagEntry.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace {

constexpr TTagRow row(std::uint16_t record, std::uint16_t dataset, std::string_view name,
                      std::string_view caption, std::uint32_t maxLength) {
    TTagRow result;
    result.TagNo = dataset;
    result.Name = name;
    result.Caption = caption;
    result.RecordNo = record;
    result.Size = maxLength;
    return result;
}

// The datasets of records 2 (application) and 8 (subfile) that get a readable caption. A row named
// "SKIP" is read but never listed.
constexpr std::array<TTagRow, 49> kIptcRows{{
    row(2, 0, "SKIP", "Record Version", 64),
    row(2, 3, "ObjectType", "Object Type Ref", 67),
    row(2, 4, "ObjectAttr", "Object Attribute Ref", 67),
    row(2, 5, "ObjectName", "Object name", 64),
    row(2, 7, "EditStatus", "Edit Status", 64),
    row(2, 8, "EditorialUpdate", "Editorial Update", 2),
    row(2, 10, "Urgency", "Urgency", 1),
    row(2, 12, "SubRef", "Subject Reference", 236),
    row(2, 15, "Category", "Category", 3),
    row(2, 20, "SuppCategory", "Supplemental category", 32),
    row(2, 22, "FixtureID", "Fixture ID", 32),
    row(2, 25, "Keywords", "Keywords", 64),
    row(2, 26, "ContentLocCode", "Content Location Code", 3),
    row(2, 27, "ContentLocName", "Content Location Name", 64),
    row(2, 30, "ReleaseDate", "Release Date", 8),
    row(2, 35, "ReleaseTime", "Release Time", 11),
    row(2, 37, "ExpireDate", "Expiration Date", 8),
    row(2, 38, "ExpireTime", "Expiration Time", 11),
    row(2, 40, "SpecialInstru", "Special Instructions", 256),
    row(2, 42, "ActionAdvised", "Action Advised", 2),
    row(2, 45, "RefService", "Reference Service", 10),
    row(2, 47, "RefDate", "Reference Date", 8),
    row(2, 50, "RefNumber", "Reference Number", 8),
    row(2, 55, "DateCreated", "Date created", 8),
    row(2, 60, "TimeCreated", "Time created", 11),
    row(2, 62, "DigitizeDate", "Digital Creation Date", 8),
    row(2, 63, "DigitizeTime", "Digital Creation Time", 11),
    row(2, 65, "OriginatingProgram", "Originating Program", 32),
    row(2, 70, "ProgramVersion", "Program version", 10),
    row(2, 75, "ObjectCycle", "Object Cycle", 1),
    row(2, 80, "ByLine", "ByLine", 32),
    row(2, 85, "ByLineTitle", "ByLine Title", 32),
    row(2, 90, "City", "City", 32),
    row(2, 92, "SubLocation", "Sublocation", 32),
    row(2, 95, "State", "Province/State", 32),
    row(2, 100, "LocationCode", "Country/Primary Location Code", 3),
    row(2, 101, "LocationName", "Country/Primary Location Name", 64),
    row(2, 103, "TransmissionRef", "Original Transmission Reference", 32),
    row(2, 105, "ImageHeadline", "Image headline", 256),
    row(2, 110, "ImageCredit", "Image credit", 32),
    row(2, 115, "Source", "Source", 32),
    row(2, 116, "Copyright", "Copyright Notice", 128),
    row(2, 118, "Contact", "Contact", 128),
    row(2, 120, "ImageCaption", "Image caption", 2000),
    row(2, 122, "ImageCaptionWriter", "Image caption writer", 32),
    row(2, 130, "ImageType", "Image type", 2),
    row(2, 131, "Orientation", "Image Orientation", 1),
    row(2, 135, "LangID", "Language ID", 3),
    row(8, 10, "Subfile", "Subfile", 2),
}};

constexpr std::string_view kPhotoshopId = "Photoshop 3.0";
// A dataset starts with this tag marker, then the record and dataset numbers and a 16-bit length.
constexpr unsigned char kDatasetMarker = 0x1C;

const TTagRow* findRow(unsigned record, unsigned dataset) {
    for (const TTagRow& row : kIptcRows) {
        if (row.RecordNo == record && row.TagNo == dataset) {
            return &row;
        }
    }
    return nullptr;
}

bool isListedRecord(unsigned record) {
    return record == 2 || record == 8;
}

} // namespace

std::vector<std::string> TIPTCdata::IptcLines(std::string_view segmentBytes) const {
    // A private copy per call: no state outlives the call, so two images never share buffer contents.
    const std::string iptcBuffer(segmentBytes);
    const std::size_t length = iptcBuffer.size();
    const auto byteAt = [&iptcBuffer](std::size_t zeroBased) {
        return static_cast<unsigned char>(iptcBuffer[zeroBased]);
    };

    // The resource blocks before the first dataset are not interpreted: the first marker byte followed
    // by a listed record number starts the datasets. Without the identifier the search starts near the
    // segment start, where the identifier would have ended.
    const std::size_t idPos = iptcBuffer.find(kPhotoshopId);
    const std::size_t start =
        (idPos == std::string::npos) ? kPhotoshopId.size() - 1 : idPos + kPhotoshopId.size();
    std::size_t marker = length;
    for (std::size_t i = start; i + 1 < length; ++i) {
        if (byteAt(i) == kDatasetMarker && isListedRecord(byteAt(i + 1))) {
            marker = i;
            break;
        }
    }

    std::vector<std::string> lines;
    // cursor: the record-number byte of the dataset being read (zero-based).
    std::size_t cursor = marker + 1;
    while (cursor + 4 <= length) {
        const unsigned record = byteAt(cursor);
        const unsigned dataset = byteAt(cursor + 1);
        // The extended-length flag is not honoured: the two bytes are taken as a plain length.
        const std::size_t dataLength = (std::size_t{byteAt(cursor + 2)} << 8) | byteAt(cursor + 3);
        cursor += 4;
        const std::size_t available = length - cursor;
        const std::string_view data =
            std::string_view(iptcBuffer).substr(cursor, std::min(dataLength, available));
        if (isListedRecord(record)) {
            const TTagRow* row = findRow(record, dataset);
            if (row == nullptr) {
                lines.push_back("Custom_" + std::to_string(dataset) + " = " + std::string(data));
            } else if (row->Name != "SKIP") {
                lines.push_back(std::string(row->Caption) + " = " + std::string(data));
            }
        }
        if (dataLength >= available) {
            break;
        }
        // Steps over the next dataset's marker byte without checking it.
        cursor += dataLength + 1;
    }
    return lines;
}
