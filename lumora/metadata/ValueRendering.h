// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/metadata/TagEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Turning raw tag values into display texts. Byte order is passed explicitly (true = "MM"), so the
// maker-note reader can use the same functions with its own order.

/// Decimal separator of every floating-point text. Taken once from the C++ user locale on first use.
char DecimalSeparator();
/// Overrides the decimal separator (tests run the rendering with '.' and ',').
void SetDecimalSeparator(char separator);

/// Integer of the bytes in the given order, kept to 32 bits and read as signed; no sign extension of
/// shorter values (an SSHORT -1 reads 65535).
std::int32_t BytesToInt(std::string_view bytes, bool bigEndian);

/// Numeric value of raw bytes: integers from the first value (LONG unsigned), rationals as numerator /
/// denominator of the first eight bytes (RATIONAL unsigned, SRATIONAL signed); 0 for text formats,
/// unknown formats, short data and zero denominators.
double ValueAsFloat(std::string_view raw, std::uint16_t format, bool bigEndian);

/// Text after "key:" in a comma separated "number:text" list, up to the next comma; empty when absent.
std::string DecodeValue(std::string_view list, std::string_view key);

/// First 50 characters of text, each control character replaced by '.' (as ShownText does).
std::string MakePrintable(std::string text);

/// True for the control characters: below U+0020, DEL and the C1 range U+0080 to U+009F. On a screen they
/// would steer a terminal or break a line.
bool IsControlCharacter(char32_t code);

/// `text` with every control character shown as '.'; a text in UTF-8 loses its C1 characters too, bytes of
/// other code pages pass unchanged. Every text from a file name or an image passes here (or through
/// SanitizeText) before it reaches a screen.
std::string ShownText(std::string_view text);

/// Caption derived from a tag name: a blank before every A-Z that follows a character that is not A-Z.
std::string SplitCaption(std::string_view name);

/// The components of raw rendered as text (at most 128), decoded through valueList and put into pattern.
std::string FormatComponents(std::string_view raw, std::uint16_t format, std::string_view valueList,
                             std::string_view pattern, bool bigEndian);

/// Every text taken from an image passes here before it is shown or written into a line: control
/// characters become '.' (ShownText), and a text longer than 2,000 bytes is cut (at a character start) and
/// ends in "...".
std::string SanitizeText(std::string_view text);

/// Display text of one standard directory entry: ASCII (byteCount - 1 bytes) and UNDEFINED (quoted, up to
/// the first zero) handling, else FormatComponents; then the row's formatter or MakePrintable. raw may be
/// shorter than byteCount when the value was cut at the end of the data. A value the formatter cannot
/// render gets the plain rendering; never throws TFormatError.
std::string RenderEntryValue(std::string_view raw, std::int64_t byteCount, std::uint16_t format,
                             const TTagEntry& row, bool bigEndian);

/// Display text of one maker-note entry: texts quoted (ASCII up to the first zero, UNDEFINED whole), numbers
/// through FormatComponents with valueList; then the row's formatter (plain rendering when it fails) or
/// MakePrintable.
std::string RenderMakerValue(std::string_view raw, std::uint16_t format, const TTagEntry& row,
                             std::string_view valueList, bool bigEndian);

/// The text of a UserComment value: the bytes after its 8-byte character code, trimmed and sanitised;
/// 16-bit characters (code "UNICODE") decoded to UTF-8 in the byte order their bytes show.
std::string UserCommentText(std::string_view raw, std::int64_t byteCount, bool bigEndian);

/// printf-like rendering of one value with a pattern such as "%5.2f mm" or "F%0.1f" ('f' and 's'
/// conversions with optional width and precision), with the locale's decimal separator.
std::string FormatFloat(std::string_view pattern, double value);
/// pattern with its "%s" conversion replaced by text.
std::string FormatText(std::string_view pattern, std::string_view text);

/// Trimmed of characters up to the blank at both ends.
std::string TrimText(std::string_view text);
/// Parts of text split at ", " (each part trimmed).
std::vector<std::string> SplitComponents(std::string_view text);
/// Value of one rational text "[whole ]num/den"; 0 on any parse error or zero denominator.
double ParseRational(std::string_view part);
/// Integer text as a number (optional leading blanks and sign, decimal digits); throws TFormatError
/// when the text is not such a number or does not fit 32 bits.
std::int32_t ParseIntStrict(std::string_view text);

// Formatters of the standard and GPS tables.
std::string FormatComponentsConfig(const std::string& text); ///< "components"
std::string FormatShutterSpeed(const std::string& text);     ///< "shutter speed"
std::string FormatFlash(const std::string& text);            ///< "flash"
std::string FormatUserComment(const std::string& text);      ///< "user comment"
std::string Format16BitText(const std::string& text);        ///< "16-bit text"
std::string FormatCoordinate(const std::string& text);       ///< "coordinate"
std::string FormatTimeStamp(const std::string& text);        ///< "time stamp"
