// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

/// Turns the text rendered so far into the display text of a tag. May throw `TFormatError` when the
/// text is not what it expects; the value is then shown as the plain rendering shows it.
using TFormatter = std::string (*)(const std::string& text);

/// Raised by a formatter that cannot read its input (for example a Flash entry with two values).
class TFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// TIFF data formats of a directory entry.
enum TDataFormat : std::uint16_t {
    fmtByte = 1,
    fmtAscii = 2,
    fmtShort = 3,
    fmtLong = 4,
    fmtRational = 5,
    fmtSByte = 6,
    fmtUndefined = 7,
    fmtSShort = 8,
    fmtSLong = 9,
    fmtSRational = 10,
    fmtFloat = 11,
    fmtDouble = 12,
};

/// Bytes per component of a TIFF data format; 0 for format 0 and every number above 12.
constexpr int BytesPerComponent(std::uint32_t format) {
    constexpr int sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return format <= 12 ? sizes[format] : 0;
}

/// One row of a static tag table (standard, GPS, maker and IPTC tables share this shape so that the
/// tables can be `constexpr`). Designated initialisers must follow the member order.
struct TTagRow {
    std::uint16_t TagNo = 0;      ///< tag or dataset number; 0 marks the "Unknown"/empty row
    std::string_view Name{};      ///< search name
    std::string_view Caption{};   ///< readable caption; empty = derived from the name where the table says so
    std::string_view ValueList{}; ///< "number:text" pairs separated by commas (see DecodeValue)
    std::string_view Pattern{};   ///< printf-like pattern: "%s ..." gets the text, "%5.2f" the number
    TFormatter Formatter = nullptr;
    std::uint16_t RecordNo = 0; ///< IPTC record number
    std::uint32_t Size = 0;     ///< IPTC: the dataset's maximum length
};

/// The record of one tag: a table row completed with the value read from a file.
/// Name, Caption, ValueList and Pattern are texts of the static tables (or literals) and live as long
/// as the program, so records refer to them instead of copying them for every tag read; assign them
/// only texts with static storage.
struct TTagEntry {
    std::uint32_t Group = 0;      ///< 0 standard Exif tag, 1 maker-note tag
    std::uint16_t DataFormat = 0; ///< TIFF data format of the value as read
    std::uint16_t RecordNo = 0;   ///< IPTC record number
    std::uint16_t TagNo = 0;      ///< tag or dataset number; 0 marks an empty record
    std::string_view Name;
    std::string_view Caption;
    std::string_view ValueList;
    std::string Display; ///< rendered value
    std::string Raw;     ///< bytes of the value (cut at the end of the data)
    std::int64_t RawPos = 0;
    std::string_view Pattern;
    std::uint32_t Size = 0; ///< length of Raw; IPTC table: the dataset's maximum length
    TFormatter Formatter = nullptr;
};

/// A record holding the row's fields verbatim (caption as written in the row), with the given group.
TTagEntry EntryFromRow(const TTagRow& row, std::uint32_t group = 0);
