// SPDX-License-Identifier: MIT
#include "lumora/metadata/ValueRendering.h"

#include "lumora/metadata/ExifTables.h"
#include "lumora/metadata/tests/ExifBuilder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using exiftest::Bytes;

// One rendering check: the tag is looked up in the table of its directory kind, and its raw bytes
// are rendered with the given TIFF format code (3 SHORT, 5 RATIONAL, 10 SRATIONAL and so on). The
// resulting text is then compared with Expected.
struct TRenderCase {
    const char* Label;
    std::uint16_t Tag;
    TDirKind Kind;
    std::uint16_t Format;
    std::string Raw;
    std::string Expected; ///< written with '.', which stands for the decimal separator where Localised
    // When set, Expected passes through localised before the comparison.
    bool Localised = false;
};

// Each value becomes a 2-byte field written with big set to false; le16({6}) gives the SHORT value
// 6 used for Orientation.
std::string le16(std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (const auto v : values) {
        out += Bytes(v, 2, false);
    }
    return out;
}

// Each pair becomes the numerator and then the denominator, four bytes each. Negative inputs are
// converted to uint32, so -1 is stored as 0xFFFFFFFF; this is how the tests build unsigned values
// with the top bit set.
std::string rat(std::initializer_list<std::pair<std::int32_t, std::int32_t>> values, bool big = false) {
    std::string out;
    for (const auto& [n, d] : values) {
        out += Bytes(static_cast<std::uint32_t>(n), 4, big) + Bytes(static_cast<std::uint32_t>(d), 4, big);
    }
    return out;
}

// Follows each character with a zero byte, the low-byte-first 16-bit form of ASCII text.
std::string text16(const std::string& s) {
    std::string out;
    for (const char c : s) {
        out += c;
        out += '\0';
    }
    return out;
}

// Runs each TEST_P once per decimal separator. SetDecimalSeparator changes shared state, so
// TearDown puts '.' back for the tests that follow.
class ValueRenderingTest : public ::testing::TestWithParam<char> {
protected:
    void SetUp() override { SetDecimalSeparator(GetParam()); }
    void TearDown() override { SetDecimalSeparator('.'); }
    // Replaces every '.', so an expected text marked Localised may use '.' only as the decimal
    // separator: "0.0167 sec (1/60)" becomes "0,0167 sec (1/60)" under ','.
    [[nodiscard]] std::string localised(std::string text) const {
        for (char& c : text) {
            if (c == '.') {
                c = GetParam();
            }
        }
        return text;
    }
};

// APEX shutter speeds render as 2^-value seconds plus a fraction: 5907/1000 gives 0.0167 sec and
// 1/60, 7 gives 1/128, and -1 gives 2 seconds with no fraction. Multi-component SHORTs decode each
// value through the list; an unknown leading value vanishes, but one in the middle keeps its
// separator. GPS minutes carry into seconds, so 8.12345 minutes shows as 8 minutes 7 seconds.
TEST_P(ValueRenderingTest, StandardAndGpsRowsRenderAsTheDictionarySays) {
    const std::vector<TRenderCase> cases = {
        {"Orientation 6", 0x0112, TDirKind::Main, 3, le16({6}), "CounterClockwise 90°"},
        {"Orientation 2 not in list", 0x0112, TDirKind::Main, 3, le16({2}), ""},
        {"Photometric 2 after blank never found", 0x0106, TDirKind::Main, 3, le16({2}), ""},
        {"Photometric 1", 0x0106, TDirKind::Main, 3, le16({1}), "Monochrome"},
        {"first component missing from list", 0x0112, TDirKind::Main, 3, le16({2, 1, 3}),
         "Normal, Rotated 180°"},
        {"middle component missing keeps separator", 0x0112, TDirKind::Main, 3, le16({1, 2, 3}),
         "Normal, , Rotated 180°"},
        {"ExposureTime %s pattern", 0x829A, TDirKind::Main, 5, rat({{1, 60}}), "1/60 sec"},
        {"ShutterSpeedValue APEX", 0x9201, TDirKind::Main, 10, rat({{5907, 1000}}), "0.0167 sec (1/60)",
         true},
        {"ShutterSpeedValue 7", 0x9201, TDirKind::Main, 10, rat({{7, 1}}), "0.0078 sec (1/128)", true},
        {"ShutterSpeedValue slow, no fraction", 0x9201, TDirKind::Main, 10, rat({{-1, 1}}), "2.0000 sec",
         true},
        {"FNumber", 0x829D, TDirKind::Main, 5, rat({{28, 10}}), "F2.8", true},
        {"FocalLength width 5", 0x920A, TDirKind::Main, 5, rat({{78, 10}}), " 7.80 mm", true},
        {"XResolution", 0x011A, TDirKind::Main, 5, rat({{72, 1}}), "72.00", true},
        {"ApertureValue shows the APEX value", 0x9202, TDirKind::Main, 5, rat({{50, 10}}), "F5.0", true},
        {"Flash 0x19", 0x9209, TDirKind::Main, 3, le16({0x19}), "On, auto mode"},
        {"Flash 0x10", 0x9209, TDirKind::Main, 3, le16({0x10}), "Off, surpressed"},
        {"Flash 0x41", 0x9209, TDirKind::Main, 3, le16({0x41}), "On, red-eye reduction"},
        {"Flash all bits", 0x9209, TDirKind::Main, 3, le16({0x7F}),
         "On, strobe return, auto mode, no flash function, red-eye reduction"},
        {"Flash 0x0D", 0x9209, TDirKind::Main, 3, le16({0x0D}), "On, no strobe return, forced"},
        {"Flash 2", 0x9209, TDirKind::Main, 3, le16({2}), "Off, UNKNOWN"},
        {"ComponentsConfiguration", 0x9101, TDirKind::Main, 7, std::string("\x01\x02\x03\x00", 4), "YCbCr"},
        {"ComponentsConfiguration RGB", 0x9101, TDirKind::Main, 7, std::string("\x04\x05\x06\x09", 4), "RGB"},
        {"16-bit text", 0x9C9B, TDirKind::Main, 1, text16("Test"), "Test"},
        {"16-bit text keeps low bytes only", 0x9C9F, TDirKind::Main, 1, std::string("A\x01\0\0B\0", 6), "AB"},
        {"GPSLatitude seconds", 0x0002, TDirKind::Gps, 5, rat({{48, 1}, {8, 1}, {3524, 100}}),
         "48 Degrees 8 Minutes 35 Seconds"},
        {"GPSLatitude minutes fraction", 0x0002, TDirKind::Gps, 5, rat({{48, 1}, {812345, 100000}, {0, 1}}),
         "48 Degrees 8 Minutes 7 Seconds"},
        {"GPSTimeStamp", 0x0007, TDirKind::Gps, 5, rat({{14, 1}, {23, 1}, {5, 1}}), "14:23:5"},
        {"GPSAltitudeRef", 0x0005, TDirKind::Gps, 1, std::string("\0", 1), "Sealevel"},
        {"SSHORT not sign-extended", 0x0128, TDirKind::Main, 8, le16({0xFFFF}), ""},
        {"SSHORT plain", 0x0102, TDirKind::Main, 8, le16({0xFFFF}), "65535"},
        {"SRATIONAL negative", 0x9204, TDirKind::Main, 10, rat({{-1, 3}}), "-1/3"},
        {"FLOAT", 0x0102, TDirKind::Main, 11, std::string(8, '\x01'), "-9999.99, -9999.99"},
        {"DOUBLE", 0x0102, TDirKind::Main, 12, std::string(8, '\x01'), "-9999.99"},
        {"UNDEFINED up to first zero", 0x9000, TDirKind::Main, 7, std::string("0220\0x", 6), "\"0220\""},
        {"ASCII drops the last byte, padding as dots", 0x010F, TDirKind::Main, 2,
         std::string("Canon\0\0\0", 8), "Canon.."},
        {"ASCII without terminator keeps its last character", 0x010F, TDirKind::Main, 2,
         std::string("EASTMAN KODAK COMPANY"), "EASTMAN KODAK COMPANY"},
        {"ASCII cut to 50", 0x010E, TDirKind::Main, 2, std::string(60, 'a') + std::string(1, '\0'),
         std::string(50, 'a')},
        {"BYTE components capped at 128", 0x0102, TDirKind::Main, 1, std::string(130, '\0'),
         std::string("0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ").substr(0, 50)},
    };
    for (const TRenderCase& c : cases) {
        // An unknown tag falls back to the Unknown row rather than failing, as ExifTablesTest
        // checks.
        const TTagEntry& row = LookupStandardTag(c.Tag, c.Kind);
        const std::string shown =
            RenderEntryValue(c.Raw, static_cast<std::int64_t>(c.Raw.size()), c.Format, row, false);
        EXPECT_EQ(shown, c.Localised ? localised(c.Expected) : c.Expected) << c.Label;
    }
}

// Values a tag's formatter cannot take fall back to plain component rendering. Two Flash values
// print as "1, 2", and an APEX shutter speed of 63 prints as "63/1", while 62 still renders with
// 2^62 = 4611686018427387904 as the denominator.
TEST_P(ValueRenderingTest, ValuesAFormatterCannotReadShowThePlainRendering) {
    const std::vector<TRenderCase> cases = {
        {"Flash with two values", 0x9209, TDirKind::Main, 3, le16({1, 2}), "1, 2"},
        {"Flash without value", 0x9209, TDirKind::Main, 3, "", ""},
        {"shutter speed APEX 63", 0x9201, TDirKind::Main, 10, rat({{63, 1}}), "63/1"},
        {"shutter speed APEX 2e9", 0x9201, TDirKind::Main, 10, rat({{2000000000, 1}}), "2000000000/1"},
        {"shutter speed APEX 62 still renders", 0x9201, TDirKind::Main, 10, rat({{62, 1}}),
         "0.0000 sec (1/4611686018427387904)", true},
    };
    for (const TRenderCase& c : cases) {
        const TTagEntry& row = LookupStandardTag(c.Tag, c.Kind);
        EXPECT_EQ(RenderEntryValue(c.Raw, static_cast<std::int64_t>(c.Raw.size()), c.Format, row, false),
                  c.Localised ? localised(c.Expected) : c.Expected)
            << c.Label;
    }
    // The first 8 bytes name the character code, and the text follows them.
    EXPECT_EQ(FormatUserComment(std::string("ASCII\0\0\0Hello", 13)), "Hello");
}

TEST_P(ValueRenderingTest, UnsignedRationalsAndLongsStayPositive) {
    // RATIONAL and LONG are unsigned; SRATIONAL and SLONG signed (numerator or denominator of 2^31 and
    // more once read as negative: "167772160/-1408434176 sec", "F-0.2", "-0.96 mm").
    const std::vector<TRenderCase> cases = {
        {"ExposureTime", 0x829A, TDirKind::Main, 5, rat({{167772160, -1408434176}}),
         "167772160/2886533120 sec"},
        {"FNumber pattern", 0x829D, TDirKind::Main, 5, rat({{-1, 1000000000}}), "F4.3", true},
        {"FocalLength pattern", 0x920A, TDirKind::Main, 5, rat({{-2147483648, 1000000000}}), " 2.15 mm",
         true},
        {"SRATIONAL stays signed", 0x9204, TDirKind::Main, 10, rat({{-2, 3}}), "-2/3"},
        {"LONG", 0x0201, TDirKind::Main, 4, Bytes(3000000000u, 4, false), "3000000000"},
        {"SLONG stays signed", 0x0201, TDirKind::Main, 9, Bytes(0xFFFFFFFFu, 4, false), "-1"},
    };
    // Worked for ExposureTime: the denominator -1408434176, read back as uint32, is 4294967296 -
    // 1408434176 = 2886533120. FNumber's numerator -1 reads as 4294967295 / 10^9, which rounds to
    // F4.3.
    for (const TRenderCase& c : cases) {
        const TTagEntry& row = LookupStandardTag(c.Tag, c.Kind);
        EXPECT_EQ(RenderEntryValue(c.Raw, static_cast<std::int64_t>(c.Raw.size()), c.Format, row, false),
                  c.Localised ? localised(c.Expected) : c.Expected)
            << c.Label;
    }
    // The same bytes give 4294967295 / 2 as RATIONAL and -0.5 as SRATIONAL, so the format code
    // alone decides the sign.
    EXPECT_DOUBLE_EQ(ValueAsFloat(rat({{-1, 2}}), fmtRational, false), 4294967295.0 / 2);
    EXPECT_DOUBLE_EQ(ValueAsFloat(rat({{-1, 2}}), fmtSRational, false), -0.5);
    EXPECT_DOUBLE_EQ(ValueAsFloat(Bytes(0xFFFFFFFFu, 4, true), fmtLong, true), 4294967295.0);
    EXPECT_DOUBLE_EQ(ValueAsFloat(Bytes(0xFFFFFFFFu, 4, true), fmtSLong, true), -1.0);
    // Only the first component counts: 78, not 78/100.
    EXPECT_DOUBLE_EQ(ValueAsFloat(le16({78, 100}), fmtShort, false), 78.0) << "the first of two values";
}

// SanitizeText turns C0 controls and DEL into '.', and a C1 control encoded in UTF-8 (C2 80 to C2
// 9F) into a single '.'. It leaves other bytes, Latin-1 or a lone C2, as they are. Texts up to
// 2000 bytes stay whole; longer ones keep at most 2000 bytes plus "...", and the cut falls before
// any UTF-8 character that would cross the limit. So 1999 'x' plus a two-byte character, 2001
// bytes, keeps only the 'x's.
TEST(ValueRenderingSanitiser, ControlCharactersAndLongTexts) {
    struct TCase {
        const char* Label;
        std::string Text;
        std::string Expected;
    };
    const std::string umlauts = "\xc3\xa4"; // one two-byte character
    const std::vector<TCase> cases = {
        {"plain", "Canon EOS", "Canon EOS"},
        {"NUL CR LF ESC DEL", std::string("a\0b\r\nc\x1b[31md\x7f", 13), "a.b..c.[31md."},
        {"8-bit text untouched", "M\xfcnchen \xc3\xa4", "M\xfcnchen \xc3\xa4"},
        // U+009B is a terminal's one-character CSI; U+00A0 (C2 A0) is no control character.
        {"C1 characters in UTF-8",
         "a\xc2\x9b"
         "2Jb\xc2\x85\xc2\xa0",
         "a.2Jb.\xc2\xa0"},
        {"a lone C2 byte stays", "a\xc2\x05\xc2", "a\xc2.\xc2"},
        {"2,000 characters are kept", std::string(2000, 'x'), std::string(2000, 'x')},
        {"longer texts are cut with ...", std::string(65533, 'x'), std::string(2000, 'x') + "..."},
        {"never inside a UTF-8 character", std::string(1999, 'x') + umlauts, std::string(1999, 'x') + "..."},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(SanitizeText(c.Text), c.Expected) << c.Label;
    }
}

// UserCommentText reads an 8-byte character code before the text. For ASCII it drops the last byte
// and trims, so "a\x1b]0;x\x07b!" shows as "a.]0;x.b": ESC and BEL become dots and '!' is dropped.
// UNICODE text is converted to UTF-8 and reads right even when its bytes run in the other order
// than the image's. A byte-order mark is dropped, a zero character ends the text, and a surrogate
// pair becomes one four-byte character.
TEST(ValueRenderingUserComment, CharacterCodes) {
    struct TCase {
        const char* Label;
        std::string Raw;
        bool BigEndian;
        std::string Expected;
    };
    // Writes each UTF-16 code unit in the chosen order; U+1F600 arrives as two units, a surrogate
    // pair.
    const auto utf16 = [](std::u16string_view text, bool big) {
        std::string out;
        for (const char16_t c : text) {
            out += Bytes(c, 2, big);
        }
        return out;
    };
    // The explicit length keeps the code's trailing zero byte.
    const std::string unicode("UNICODE\0", 8);
    const std::vector<TCase> cases = {
        {"ASCII, last byte dropped, trimmed", std::string("ASCII\0\0\0  Hello \0", 17), false, "Hello"},
        {"UNICODE in the image's order (II)", unicode + utf16(u"Set", false), false, "Set"},
        {"UNICODE in the image's order (MM)", unicode + utf16(u"Set", true), true, "Set"},
        {"UNICODE in the other order", unicode + utf16(u"Gr\u00fc\u00dfe", true), false,
         "Gr\xc3\xbc\xc3\x9f"
         "e"},
        {"UNICODE with byte-order mark", unicode + utf16(u"\ufeff\u00e9t\u00e9", true), false,
         "\xc3\xa9t\xc3\xa9"},
        {"UNICODE ends at a zero character", unicode + utf16(u"Ab", false) + std::string(20, '\0'), false,
         "Ab"},
        {"UNICODE surrogate pair", unicode + utf16(u"x\U0001F600", false), false, "x\xf0\x9f\x98\x80"},
        {"UNICODE control characters", unicode + utf16(u"a\nb", false), false, "a.b"},
        {"ASCII control characters and ESC",
         std::string("ASCII\0\0\0a\x1b]0;x\x07"
                     "b!",
                     17),
         false, "a.]0;x.b"},
        {"only the code", unicode, false, ""},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(UserCommentText(c.Raw, static_cast<std::int64_t>(c.Raw.size()), c.BigEndian), c.Expected)
            << c.Label;
    }
}

TEST_P(ValueRenderingTest, NumberHelpers) {
    EXPECT_EQ(BytesToInt(std::string("\x01\x02", 2), true), 0x0102);
    EXPECT_EQ(BytesToInt(std::string("\x01\x02", 2), false), 0x0201);
    // A fifth byte pushes the first one out: the result is the low 32 bits of the big-endian
    // value, 0xFFFFFF01, read as a signed int.
    EXPECT_EQ(BytesToInt(std::string("\xFF\xFF\xFF\xFF\x01", 5), true),
              static_cast<std::int32_t>(0xFFFFFF01));
    EXPECT_DOUBLE_EQ(ValueAsFloat(rat({{28, 10}}), 5, false), 2.8);
    EXPECT_DOUBLE_EQ(ValueAsFloat(rat({{28, 0}}), 5, false), 0.0) << "zero denominator";
    // ASCII (format 2) has no numeric value and gives 0.
    EXPECT_DOUBLE_EQ(ValueAsFloat("abc", 2, false), 0.0);
    EXPECT_DOUBLE_EQ(ValueAsFloat(rat({{1, 2}}).substr(0, 6), 5, false), 0.0) << "short rational";
    // A width of 5 is only a minimum, so "1234.50" is longer and not cut.
    EXPECT_EQ(FormatFloat("%5.2f mm", 1234.5), localised("1234.50 mm"));
    EXPECT_EQ(FormatFloat("%0.0f", 8.5), "9") << "halves round away from zero";
    EXPECT_EQ(FormatFloat("%0.1f", -0.04), localised("0.0")) << "no minus for a zero";
    // Rounding 9.96 to one place carries into a new digit.
    EXPECT_EQ(FormatFloat("%0.1f", 9.96), localised("10.0"));
    const std::string many = FormatComponents(std::string(130, '\0'), 1, "", "", false);
    // 130 BYTE values give 128 components and hence 127 separators.
    EXPECT_EQ(std::count(many.begin(), many.end(), ','), 127) << "at most 128 components";
    // A whole number before the fraction is added to it; a non-numeric part or a zero denominator
    // gives 0.
    EXPECT_DOUBLE_EQ(ParseRational("1 1/2"), 1.5);
    EXPECT_DOUBLE_EQ(ParseRational("x/2"), 0.0);
    EXPECT_DOUBLE_EQ(ParseRational("3/0"), 0.0);
}

// Every TEST_P of ValueRenderingTest runs twice, once with '.' and once with ',' as the decimal
// separator.
INSTANTIATE_TEST_SUITE_P(DecimalSeparators, ValueRenderingTest, ::testing::Values('.', ','));

// DecodeValue looks a key up in a comma-separated "key:text" list, and a key with spaces around it
// still matches. The entries themselves are not trimmed, so " 2:RGB" does not match "2". '=' is no
// separator, so "0=Normal" never matches. A value keeps any trailing character, such as the ';' of
// "Macro;".
TEST(ValueRenderingTables, DecodeValueAndCaptions) {
    struct TDecode {
        const char* List;
        const char* Key;
        const char* Expected;
    };
    const TDecode decodes[] = {
        {"1:Normal,3:Rotated", "3", "Rotated"}, {"1:Normal,3:Rotated", " 1 ", "Normal"},
        {"1:Normal, 2:RGB", "2", ""},           {"0=Normal,1:Macro;", "1", "Macro;"},
        {"0=Normal,1:Macro;", "0", ""},         {"", "0", ""},
    };
    for (const TDecode& d : decodes) {
        EXPECT_EQ(DecodeValue(d.List, d.Key), d.Expected) << d.List << " / " << d.Key;
    }
    // SplitCaption puts a space before a capital that follows a lower-case letter or a digit, so
    // runs of capitals stay together. "ISOSpeedRatings" gives "ISOSpeed Ratings" and "T4Options"
    // gives "T4 Options".
    const std::pair<const char*, const char*> captions[] = {
        {"ExposureTime", "Exposure Time"},
        {"ISOSpeedRatings", "ISOSpeed Ratings"},
        {"ExifImageWidth", "Exif Image Width"},
        {"GPSLatitude", "GPSLatitude"},
        {"GPSTimeStamp", "GPSTime Stamp"},
        {"YCbCrPositioning", "YCb Cr Positioning"},
        {"T4Options", "T4 Options"},
        {"Unknown", "Unknown"},
    };
    for (const auto& [name, caption] : captions) {
        EXPECT_EQ(SplitCaption(name), caption);
    }
    // Bytes below 0x20 become '.', while the space and 0x80 are kept.
    EXPECT_EQ(MakePrintable(std::string("a\x01\x1F b\x80", 6)), std::string("a.. b\x80"));
}

// The standard table has 251 rows ending in Unknown, and the GPS table has 31, whose row 30 is tag
// 30. A Thumbnail directory uses the standard table, while a GPS directory uses only the GPS
// table, so 0x0112 and the out-of-range 31 there give the fallback row with TagNo 0.
// StandardTagByName ignores case and returns the first row of a name that appears twice.
TEST(ExifTablesTest, TableShapeAndLookups) {
    ASSERT_EQ(StandardTagTable().size(), 251u);
    EXPECT_EQ(StandardTagTable().back().Name, "Unknown");
    ASSERT_EQ(GpsTagTable().size(), 31u);
    EXPECT_EQ(GpsTagTable()[30].Name, "GPSDifferential");
    EXPECT_EQ(LookupStandardTag(0xA405, TDirKind::Main).Caption, "Focal Length in 35mm Film");
    EXPECT_EQ(LookupStandardTag(0x83BB, TDirKind::Thumbnail).Caption, "IPTC/NAA");
    EXPECT_EQ(LookupStandardTag(0xA216, TDirKind::Main).Caption, "TIFF/EPStandardID");
    EXPECT_EQ(LookupStandardTag(0x0112, TDirKind::Main).Caption, "Orientation");
    EXPECT_EQ(LookupStandardTag(0x1234, TDirKind::Main).TagNo, 0) << "unknown tag gets the Unknown row";
    EXPECT_EQ(LookupStandardTag(31, TDirKind::Gps).TagNo, 0);
    EXPECT_EQ(LookupStandardTag(0x0112, TDirKind::Gps).TagNo, 0) << "GPS directories use the GPS table only";
    EXPECT_EQ(LookupStandardTag(30, TDirKind::Gps).Name, "GPSDifferential");
    EXPECT_EQ(StandardTagByName("cfapattern").TagNo, 0x828E) << "first row of a doubled name";
}

} // namespace
