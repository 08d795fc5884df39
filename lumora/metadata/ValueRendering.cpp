// SPDX-License-Identifier: MIT
#include "lumora/metadata/ValueRendering.h"

#include "lumora/metadata/EndInd.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <locale>
#include <utility>

namespace {

// Holds '\0' until DecimalSeparator first reads the locale or SetDecimalSeparator stores a value.
// The atomic lets threads load and store it without a data race. Two first calls at once may both
// read the locale, but they store the same character.
std::atomic<char> gDecimalSeparator{'\0'};

char separatorFromLocale() {
    try {
        // std::locale("") builds the locale named by the environment and throws std::runtime_error
        // when that name is unknown.
        return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (const std::exception&) {
        // An unknown locale name in the environment: fall back to the classic separator.
        return '.';
    }
}

bool isUpperAscii(char c) {
    return c >= 'A' && c <= 'Z';
}

// Fixed-point text of value with prec decimals. The value is first taken to 17 significant digits and
// then rounded half away from zero, so exact halves (8.5 with no decimals) round up as users expect.
std::string fixedText(double value, int prec) {
    // NaN and infinities have no digits to round, so they get fixed words instead of digits.
    if (std::isnan(value)) {
        return "NAN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-INF" : "INF";
    }
    char buf[64];
    // Sixteen fraction digits in scientific form give 17 significant digits. For example, 8.5
    // becomes "8.5000000000000000e+00"; the output never exceeds the 64-byte buffer.
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 16);
    const std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    const bool negative = !sci.empty() && sci[0] == '-';
    std::string digits;
    std::size_t i = negative ? 1 : 0;
    // Collects the mantissa digits without sign or point and leaves i on the 'e'.
    for (; i < sci.size() && sci[i] != 'e'; ++i) {
        if (sci[i] != '.') {
            digits.push_back(sci[i]);
        }
    }
    int exponent = 0;
    // from_chars accepts a leading '-' but not '+', so a '+' after the 'e' is stepped over first.
    std::from_chars(sci.data() + i + 1 + (sci[i + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
    const int pointPos = exponent + 1; // digits before the decimal point
    // Worked example for 8.5 with prec 0: exponent 0, pointPos 1, keep 1, kept "8". The next digit
    // is '5', so it rounds up to "9".
    const int keep = pointPos + prec;  // leading digits that survive
    std::string kept;                  // value * 10^prec as decimal digits
    bool roundUp = false;
    if (keep > 0) {
        for (int k = 0; k < keep; ++k) {
            // Beyond the 17 known digits, a large value is filled with '0'.
            kept.push_back(k < static_cast<int>(digits.size()) ? digits[static_cast<std::size_t>(k)] : '0');
        }
        roundUp = keep < static_cast<int>(digits.size()) && digits[static_cast<std::size_t>(keep)] >= '5';
    } else if (keep == 0) {
        roundUp = digits[0] >= '5';
    }
    if (kept.empty()) {
        kept.push_back('0');
    }
    // Carries through trailing nines. For 9.96 with prec 1, kept "99" becomes "00", then a '1' is
    // inserted, giving "100", shown as "10.0".
    if (roundUp) {
        int k = static_cast<int>(kept.size()) - 1;
        while (k >= 0 && kept[static_cast<std::size_t>(k)] == '9') {
            kept[static_cast<std::size_t>(k)] = '0';
            --k;
        }
        if (k < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<std::size_t>(k)];
        }
    }
    const std::size_t firstNonZero = kept.find_first_not_of('0');
    kept = firstNonZero == std::string::npos ? std::string() : kept.substr(firstNonZero);
    // Found after the leading zeros are stripped, so a negative value that rounds to zero is shown
    // as "0.00", not "-0.00".
    const bool isZero = kept.empty();
    // Pads to at least prec+1 digits so one digit stands before the separator. For 0.05 with prec
    // 2: keep 1, kept "5", padded "005", shown as "0.05".
    while (static_cast<int>(kept.size()) < prec + 1) {
        kept.insert(kept.begin(), '0');
    }
    std::string text = negative && !isZero ? "-" : "";
    text += kept.substr(0, kept.size() - static_cast<std::size_t>(prec));
    if (prec > 0) {
        text += DecimalSeparator();
        text += kept.substr(kept.size() - static_cast<std::size_t>(prec));
    }
    return text;
}

// Start stays npos when the pattern has no usable conversion. Precision is 2 unless the pattern
// gives one, so "%f" shows two decimals. Kind is 'f' or 's'.
struct TConversion {
    std::size_t Start = std::string_view::npos; // position of '%'
    std::size_t End = 0;                        // one past the conversion character
    int Width = 0;
    int Precision = 2;
    char Kind = 0;
};

TConversion findConversion(std::string_view pattern) {
    TConversion conv;
    // Each '%' is tried in turn, and the first one that forms an 'f' or 's' conversion wins. After
    // a '%' that fails, the search resumes two characters later.
    for (std::size_t p = pattern.find('%'); p != std::string_view::npos; p = pattern.find('%', p + 2)) {
        std::size_t q = p + 1;
        int width = 0;
        // Stops reading digits once width reaches 1000, so the int cannot overflow. A longer digit
        // run leaves q on a digit, and that '%' is then not taken as a conversion.
        while (q < pattern.size() && pattern[q] >= '0' && pattern[q] <= '9' && width < 1000) {
            width = width * 10 + (pattern[q++] - '0');
        }
        int precision = 2;
        if (q < pattern.size() && pattern[q] == '.') {
            ++q;
            // An explicit point with no digits, as in "%.f", means zero decimals.
            precision = 0;
            while (q < pattern.size() && pattern[q] >= '0' && pattern[q] <= '9' && precision < 100) {
                precision = precision * 10 + (pattern[q++] - '0');
            }
        }
        if (q < pattern.size() && (pattern[q] == 'f' || pattern[q] == 's')) {
            conv = {p, q + 1, width, precision, pattern[q]};
            return conv;
        }
    }
    return conv;
}

// Text already as wide as width, or a width of 0, leaves the text unchanged.
std::string padLeft(std::string text, int width) {
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    }
    return text;
}

// The decimal text of value (as std::to_string writes it) in the given buffer; values are rendered for every
// component of every tag, so no string is built for them.
template <typename TNumber>
std::string_view decimal(TNumber value, std::array<char, 16>& buffer) {
    // Sixteen characters hold any int32 or uint32 in decimal. The returned view points into
    // buffer, so it is valid only until the next call with the same buffer.
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return {buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data())};
}

// LONG and RATIONAL hold unsigned numbers; every other integer format is read as BytesToInt reads it.
std::string_view componentNumber(std::string_view bytes, std::uint16_t format, bool bigEndian,
                                 std::array<char, 16>& buffer) {
    const std::int32_t value = BytesToInt(bytes, bigEndian);
    // For LONG and RATIONAL, bytes FF FF FF FF show as 4294967295 rather than -1.
    if (format == fmtLong || format == fmtRational) {
        return decimal(static_cast<std::uint32_t>(value), buffer);
    }
    return decimal(value, buffer);
}

constexpr std::size_t kMaxTextLength = 2000;
constexpr std::string_view kCutMark = "...";

/// Replaces every control character of `text` by '.' in place: the bytes below 0x20 and DEL, and the C1
/// characters in their UTF-8 form (0xC2 0x80 to 0xC2 0x9F). Other bytes stay, also those of texts in
/// another code page: they are decoded only for showing.
void showControlsAsDots(std::string& text) {
    // Compacts in place. A C1 pair consumes two bytes and writes one '.', so out never passes in.
    std::size_t out = 0;
    for (std::size_t in = 0; in < text.size(); ++in) {
        const auto c = static_cast<unsigned char>(text[in]);
        const auto next = in + 1 < text.size() ? static_cast<unsigned char>(text[in + 1]) : 0;
        // In UTF-8, C1 characters are 0xC2 followed by 0x80 to 0x9F; IsControlCharacter bounds the
        // second byte at 0x9F.
        const bool c1 = c == 0xC2 && next >= 0x80 && IsControlCharacter(next);
        if (c1) {
            ++in;
        }
        // A lone byte of 0x80 or above passes unchanged, so a Latin-1 0x85 stays as it is.
        text[out++] = c1 || (c < 0x80 && IsControlCharacter(c)) ? '.' : text[in];
    }
    text.resize(out);
}

// Covers the six integer formats; rationals and IEEE formats are handled separately by the
// callers.
bool isIntegerFormat(std::uint16_t format) {
    return format == fmtByte || format == fmtShort || format == fmtLong || format == fmtSByte ||
           format == fmtSShort || format == fmtSLong;
}

double readIeee(std::string_view raw, std::uint16_t format, bool bigEndian) {
    // Not settled by the dictionary's rules: take the first component's IEEE value, 0 when not finite.
    double result = 0;
    if (format == fmtFloat && raw.size() >= 4) {
        // The four bytes are read in the file's order and then reinterpreted as a float bit
        // pattern.
        const auto bits = static_cast<std::uint32_t>(BytesToInt(raw.substr(0, 4), bigEndian));
        float f = 0;
        static_assert(sizeof f == sizeof bits);
        std::memcpy(&f, &bits, sizeof f);
        result = f;
    } else if (format == fmtDouble && raw.size() >= 8) {
        // A big-endian file stores the high word first and a little-endian file stores it last.
        // Each half is read in the file's order.
        const auto high = static_cast<std::uint32_t>(BytesToInt(raw.substr(bigEndian ? 0 : 4, 4), bigEndian));
        const auto low = static_cast<std::uint32_t>(BytesToInt(raw.substr(bigEndian ? 4 : 0, 4), bigEndian));
        const std::uint64_t bits = (std::uint64_t{high} << 32) | low;
        std::memcpy(&result, &bits, sizeof result);
    }
    return std::isfinite(result) ? result : 0.0;
}

} // namespace

char DecimalSeparator() {
    char c = gDecimalSeparator.load();
    if (c == '\0') {
        c = separatorFromLocale();
        gDecimalSeparator.store(c);
    }
    return c;
}

// Storing '\0' makes the next DecimalSeparator call read the locale again.
void SetDecimalSeparator(char separator) {
    gDecimalSeparator.store(separator);
}

std::int32_t BytesToInt(std::string_view bytes, bool bigEndian) {
    return static_cast<std::int32_t>(UnsignedFromBytes(bytes, bigEndian));
}

double ValueAsFloat(std::string_view raw, std::uint16_t format, bool bigEndian) {
    if (isIntegerFormat(format)) {
        // The first value: a tag holding several (a size stored as two SHORTs) is worth its first one.
        const std::string_view first = raw.substr(0, static_cast<std::size_t>(BytesPerComponent(format)));
        const std::int32_t value = BytesToInt(first, bigEndian);
        // Only LONG is widened as unsigned here; SLONG keeps its sign.
        return format == fmtLong ? static_cast<double>(static_cast<std::uint32_t>(value)) : value;
    }
    if (format == fmtRational || format == fmtSRational) {
        // A rational needs eight bytes for numerator and denominator; shorter data gives 0.
        if (raw.size() < 8) {
            return 0;
        }
        const std::int32_t numerator = BytesToInt(raw.substr(0, 4), bigEndian);
        const std::int32_t denominator = BytesToInt(raw.substr(4, 4), bigEndian);
        if (denominator == 0) {
            return 0;
        }
        if (format == fmtRational) {
            // For RATIONAL, both parts are unsigned, so FFFFFFFF/1 gives 4294967295 rather than
            // -1.
            return static_cast<double>(static_cast<std::uint32_t>(numerator)) /
                   static_cast<std::uint32_t>(denominator);
        }
        return static_cast<double>(numerator) / denominator;
    }
    if (format == fmtFloat || format == fmtDouble) {
        return readIeee(raw, format, bigEndian);
    }
    return 0;
}

// Treats every byte up to 0x20 as blank, including zero bytes and control characters. Text that is
// all blanks becomes empty.
std::string TrimText(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') {
        ++b;
    }
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') {
        --e;
    }
    return std::string(text.substr(b, e - b));
}

std::string DecodeValue(std::string_view list, std::string_view key) {
    // Looks for "," + key + ":" inside "," + list + "," without building either text.
    const std::string trimmedKey = TrimText(key);
    const std::string_view k(trimmedKey);
    // Using <= also visits an empty last item after a trailing comma.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t comma = list.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? list.size() : comma;
        const std::string_view item = list.substr(start, end - start);
        // Requiring ':' right after the key stops key "1" from matching "10:..."; for example,
        // "0:Off,1:On" with key "1" gives "On". Items are compared untrimmed, and the first match
        // wins.
        if (item.size() > k.size() && item.compare(0, k.size(), k) == 0 && item[k.size()] == ':') {
            return std::string(item.substr(k.size() + 1));
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return {};
}

std::string MakePrintable(std::string text) {
    // Every rendered value passes here, so the text is cut and replaced in place, never copied.
    if (text.size() > 50) {
        // The cut counts bytes and comes before control characters are replaced.
        text.resize(50);
    }
    showControlsAsDots(text);
    return text;
}

bool IsControlCharacter(char32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

std::string ShownText(std::string_view text) {
    std::string shown(text);
    showControlsAsDots(shown);
    return shown;
}

// For example, "ExposureTime" becomes "Exposure Time", but "FNumber" stays whole because 'N'
// follows the capital 'F'.
std::string SplitCaption(std::string_view name) {
    std::string caption;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (i > 0 && isUpperAscii(name[i]) && !isUpperAscii(name[i - 1])) {
            caption.push_back(' ');
        }
        caption.push_back(name[i]);
    }
    return caption;
}

std::string FormatFloat(std::string_view pattern, double value) {
    const TConversion conv = findConversion(pattern);
    if (conv.Start == std::string_view::npos) {
        // With no conversion, the pattern is returned unchanged and the value is dropped.
        return std::string(pattern);
    }
    // An 's' conversion also shows the number with two decimals, whatever precision it names.
    // Width pads on the left: "%5.2f mm" with 3.14159 gives " 3.14 mm".
    std::string number = conv.Kind == 'f' ? fixedText(value, conv.Precision) : fixedText(value, 2);
    return std::string(pattern.substr(0, conv.Start)) + padLeft(std::move(number), conv.Width) +
           std::string(pattern.substr(conv.End));
}

// Replaces only the first "%s" and takes no width.
std::string FormatText(std::string_view pattern, std::string_view text) {
    const std::size_t p = pattern.find("%s");
    if (p == std::string_view::npos) {
        return std::string(pattern);
    }
    return std::string(pattern.substr(0, p)) + std::string(text) + std::string(pattern.substr(p + 2));
}

std::string FormatComponents(std::string_view raw, std::uint16_t format, std::string_view valueList,
                             std::string_view pattern, bool bigEndian) {
    const int bpc = BytesPerComponent(format);
    // A format whose component size is 0 has nothing to split and renders as "0".
    if (bpc == 0) {
        return "0";
    }
    // Trailing bytes short of a whole component are ignored.
    std::size_t count = raw.size() / static_cast<std::size_t>(bpc);
    if (count > 128) {
        count = 128;
    }
    std::string text;
    // One buffer serves every component; each number is appended before the next call overwrites
    // it.
    std::array<char, 16> digits{};
    for (std::size_t i = 0; i < count; ++i) {
        if (!text.empty()) {
            text += ", ";
        }
        const std::string_view component =
            raw.substr(i * static_cast<std::size_t>(bpc), static_cast<std::size_t>(bpc));
        if (isIntegerFormat(format)) {
            const std::string_view number = componentNumber(component, format, bigEndian, digits);
            if (valueList.empty()) {
                text += number;
            } else {
                // A number missing from the list adds an empty text, so its item is blank.
                text += DecodeValue(valueList, number);
            }
        } else if (format == fmtRational || format == fmtSRational) {
            text += componentNumber(component.substr(0, 4), format, bigEndian, digits);
            text += '/';
            text += componentNumber(component.substr(4, 4), format, bigEndian, digits);
            if (!valueList.empty()) {
                // The key is the whole text built so far, so a single rational "1/2" looks up
                // "1/2" and appends the match after the fraction.
                text += DecodeValue(valueList, text);
            }
        } else if (format == fmtFloat || format == fmtDouble) {
            // This placeholder is seen only when the pattern is empty or contains "%s"; any other
            // pattern replaces the whole text below.
            text += "-9999.99";
        } else {
            text += "?";
        }
    }
    // A pattern without "%s" shows the first value's number instead of the list. For example,
    // RATIONAL 50/1 with "%5.2f mm" gives "50.00 mm".
    if (!pattern.empty()) {
        if (pattern.find("%s") != std::string_view::npos) {
            text = FormatText(pattern, text);
        } else {
            text = FormatFloat(pattern, ValueAsFloat(raw, format, bigEndian));
        }
    }
    return text;
}

std::string SanitizeText(std::string_view text) {
    std::size_t length = text.size();
    const bool cut = length > kMaxTextLength;
    if (cut) {
        // Not inside a UTF-8 sequence: back off over continuation bytes to the start of the character.
        length = kMaxTextLength;
        // text[length] is the first byte cut off. If it is a continuation byte, the character
        // straddles the cut, so up to three bytes are backed off. A three-byte character starting
        // at 1999 leaves 1999 bytes.
        for (int i = 0; i < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
             ++i) {
            --length;
        }
    }
    std::string result(text.substr(0, length));
    showControlsAsDots(result);
    if (cut) {
        result += kCutMark;
    }
    return result;
}

std::string RenderEntryValue(std::string_view raw, std::int64_t byteCount, std::uint16_t format,
                             const TTagEntry& row, bool bigEndian) {
    std::string text;
    if (format == fmtAscii) {
        // The last byte is normally the terminating zero. Some cameras (Kodak among them) store texts
        // without any zero byte; those keep their last character.
        const bool unterminated =
            static_cast<std::uint64_t>(byteCount) <= raw.size() &&
            raw.substr(0, static_cast<std::size_t>(byteCount)).find('\0') == std::string_view::npos;
        // For example, byteCount 6 with "Hello\0" gives 5 bytes, and byteCount 5 with "ABCDE"
        // keeps all 5. Zero bytes inside the value stay and later become '.'.
        const std::int64_t wanted = unterminated ? byteCount : byteCount - 1;
        text = wanted <= 0 ? std::string() : std::string(raw.substr(0, static_cast<std::size_t>(wanted)));
    } else if (format == fmtUndefined) {
        // Without a zero byte, find yields npos and all of raw is quoted.
        const std::string_view inside = raw.substr(0, raw.find('\0'));
        text.reserve(inside.size() + 2);
        text.push_back('"');
        text.append(inside);
        text.push_back('"');
    } else {
        text = FormatComponents(raw, format, row.ValueList, row.Pattern, bigEndian);
    }
    // The formatter gets the unquoted or rendered text before MakePrintable, and its result is
    // returned without the 50-byte cut. Rows with TagNo 0 are never formatted.
    if (row.TagNo > 0 && row.Formatter != nullptr) {
        try {
            return row.Formatter(text);
        } catch (const std::exception&) {
            // A value the formatter cannot read (two Flash values, a shutter speed beyond any camera's)
            // is shown as the plain rendering would show it.
        }
    }
    return MakePrintable(std::move(text));
}

std::string RenderMakerValue(std::string_view raw, std::uint16_t format, const TTagEntry& row,
                             std::string_view valueList, bool bigEndian) {
    std::string text;
    if (format == fmtAscii || format == fmtUndefined) {
        // Maker ASCII ends at the first zero rather than at byteCount; UNDEFINED is quoted whole,
        // zeros included.
        const std::string_view inside = format == fmtAscii ? raw.substr(0, raw.find('\0')) : raw;
        text.reserve(inside.size() + 2);
        text.push_back('"');
        text.append(inside);
        text.push_back('"');
    } else {
        text = FormatComponents(raw, format, valueList, row.Pattern, bigEndian);
    }
    // Unlike RenderEntryValue, this does not check TagNo, and the value list comes from the caller
    // rather than the row.
    if (row.Formatter != nullptr) {
        try {
            return row.Formatter(text);
        } catch (const std::exception&) {
            // Shown as the plain rendering would show it.
        }
    }
    return MakePrintable(std::move(text));
}

namespace {

// Encodes one code point in one to four UTF-8 bytes by range; for example, U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// The byte order of 16-bit text: a byte-order mark decides; else the side where the zero high bytes of
// Latin text stand; else the image's order.
bool utf16BigEndian(std::string_view bytes, bool imageOrder) {
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]);
        const auto b1 = static_cast<unsigned char>(bytes[1]);
        // A byte-order mark settles the order before any counting.
        if (b0 == 0xFE && b1 == 0xFF) {
            return true;
        }
        if (b0 == 0xFF && b1 == 0xFE) {
            return false;
        }
    }
    std::size_t zeroFirst = 0;
    std::size_t zeroSecond = 0;
    // Counts pairs where exactly one byte is zero: Latin "A" is 00 41 in big-endian, which counts
    // toward zeroFirst. An odd last byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        zeroFirst += bytes[i] == '\0' && bytes[i + 1] != '\0' ? 1 : 0;
        zeroSecond += bytes[i + 1] == '\0' && bytes[i] != '\0' ? 1 : 0;
    }
    if (zeroFirst != zeroSecond) {
        return zeroFirst > zeroSecond;
    }
    return imageOrder;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size() / 2);
    // Combines the two bytes of the unit at i in the chosen order.
    const auto unit = [&bytes, bigEndian](std::size_t i) -> std::uint32_t {
        const auto hi = static_cast<unsigned char>(bytes[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(bytes[bigEndian ? i + 1 : i]);
        return (std::uint32_t{hi} << 8) | lo;
    };
    std::size_t i = 0;
    // Skips a byte-order mark once the order is known.
    if (bytes.size() >= 2 && (unit(0) == 0xFEFF)) {
        i = 2;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        std::uint32_t code = unit(i);
        // A zero unit ends the text, as a terminator would.
        if (code == 0) {
            break;
        }
        if (code >= 0xD800 && code <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A high surrogate followed by a low one is combined: D83D DE00 gives 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            } else {
                // An unpaired high surrogate becomes U+FFFD; the unit after it is then read on its
                // own.
                code = 0xFFFD;
            }
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            // A lone low surrogate, or a high surrogate in the last unit, also becomes U+FFFD.
            code = 0xFFFD;
        }
        appendUtf8(out, code);
    }
    return out;
}

} // namespace

std::string UserCommentText(std::string_view raw, std::int64_t byteCount, bool bigEndian) {
    // Eight bytes name the character code; the text follows. Texts marked UNICODE are 16-bit characters.
    if (raw.size() <= 8) {
        return {};
    }
    const std::string_view code = raw.substr(0, 8);
    // The comparison covers all eight bytes, including the zero that pads "UNICODE".
    if (code == std::string_view("UNICODE\0", 8)) {
        const std::string_view units = raw.substr(8);
        return SanitizeText(TrimText(utf16ToUtf8(units, utf16BigEndian(units, bigEndian))));
    }
    // Other codes: the bytes as they stand, without the last one (dropped like a terminator).
    const std::int64_t length = byteCount - 9;
    return length > 0 ? SanitizeText(TrimText(raw.substr(8, static_cast<std::size_t>(length))))
                      : std::string();
}

// Always returns at least one part, so empty text gives one empty part.
std::vector<std::string> SplitComponents(std::string_view text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t p = text.find(", ", start);
        parts.push_back(
            TrimText(text.substr(start, p == std::string_view::npos ? std::string_view::npos : p - start)));
        if (p == std::string_view::npos) {
            break;
        }
        start = p + 2;
    }
    return parts;
}

std::int32_t ParseIntStrict(std::string_view text) {
    std::size_t b = 0;
    // Only ' ' is skipped; trailing blanks or any other character make the text invalid.
    while (b < text.size() && text[b] == ' ') {
        ++b;
    }
    std::string_view rest = text.substr(b);
    if (!rest.empty() && rest[0] == '+') {
        // std::from_chars rejects a leading '+', so it is removed here; a '-' is left for
        // from_chars.
        rest.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto res = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Empty text, a value outside int32 (result_out_of_range) and trailing characters all throw.
    if (rest.empty() || res.ec != std::errc() || res.ptr != rest.data() + rest.size()) {
        throw TFormatError("'" + std::string(text) + "' is not a valid integer value");
    }
    return value;
}

double ParseRational(std::string_view part) {
    try {
        std::string text = TrimText(part);
        double whole = 0;
        // A blank separates a whole part. For example, "1 1/2" gives whole 1 and "1/2", so
        // (1*2+1)/2 = 1.5.
        if (const std::size_t blank = text.find(' '); blank != std::string::npos) {
            whole = ParseIntStrict(text.substr(0, blank));
            text = TrimText(text.substr(blank + 1));
        }
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos) {
            // Text without a slash, even a plain integer such as "5", gives 0.
            return 0;
        }
        const double numerator = ParseIntStrict(text.substr(0, slash));
        const double denominator = ParseIntStrict(text.substr(slash + 1));
        if (denominator == 0) {
            return 0;
        }
        return (whole * denominator + numerator) / denominator;
    } catch (const TFormatError&) {
        return 0;
    }
}

std::string FormatComponentsConfig(const std::string& text) {
    static constexpr std::string_view names[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
    std::string result;
    // Skips the first character and reads at most four. For UNDEFINED bytes 01 02 03 00, the
    // rendered text is a quote, three bytes and a quote, giving "YCbCr".
    for (const char c : std::string_view(text).substr(std::min<std::size_t>(1, text.size()), 4)) {
        const auto v = static_cast<unsigned char>(c);
        // Codes outside 1 to 6, including the closing quote, add nothing.
        if (v >= 1 && v <= 6) {
            result += names[v];
        }
    }
    return result;
}

std::string FormatShutterSpeed(const std::string& text) {
    const std::vector<std::string> parts = SplitComponents(text);
    // The value is an APEX number: speed = 2^apex and exposure = 1/speed. For example, "6/1" gives
    // speed 64 and "0.0156 sec (1/64)".
    const double apex = ParseRational(parts.front());
    const double speed = std::pow(2.0, apex);
    // An infinite speed, or one that underflows to zero, throws so that the renderer falls back to
    // the plain text.
    if (!std::isfinite(speed) || speed == 0) {
        throw TFormatError("Floating point overflow");
    }
    const double exposure = 1.0 / speed;
    std::string result = FormatFloat("%4.4f sec", exposure);
    if (exposure <= 0.5) {
        const double rounded = std::nearbyint(speed);
        // The guard keeps the value below the long long limit (about 9.22e18) before the cast.
        if (rounded > 9.2e18) {
            throw TFormatError("Invalid floating point operation");
        }
        result += " (1/" + std::to_string(static_cast<long long>(rounded)) + ")";
    }
    return result;
}

std::string FormatFlash(const std::string& text) {
    // Bit 0 means fired, bits 1 and 2 give the return state, bits 3 and 4 the mode, bit 5 no flash
    // function and bit 6 red-eye reduction. For example, 25 = 16+8+1 gives "On, auto mode".
    const std::int32_t f = ParseIntStrict(text);
    std::string result = (f & 1) ? "On" : "Off";
    switch (f & 6) {
    case 2:
        result += ", UNKNOWN";
        break;
    case 4:
        result += ", no strobe return";
        break;
    case 6:
        result += ", strobe return";
        break;
    default:
        break;
    }
    switch (f & 24) {
    case 8:
        result += ", forced";
        break;
    case 16:
        result += ", surpressed";
        break;
    case 24:
        result += ", auto mode";
        break;
    default:
        break;
    }
    if (f & 32) {
        result += ", no flash function";
    }
    if (f & 64) {
        result += ", red-eye reduction";
    }
    return result;
}

std::string FormatUserComment(const std::string& text) {
    // Skips the first eight bytes of the rendered text; shorter text gives empty text.
    return text.size() > 8 ? SanitizeText(std::string_view(text).substr(8)) : std::string();
}

std::string Format16BitText(const std::string& text) {
    std::vector<std::string_view> items;
    std::size_t start = 0;
    while (true) {
        // Splits at single commas; any blank after a comma is accepted by ParseIntStrict as a
        // leading blank.
        const std::size_t p = text.find(',', start);
        items.push_back(
            std::string_view(text).substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) {
            break;
        }
        start = p + 1;
    }
    const std::size_t commas = items.size() - 1;
    std::string result;
    // Reads items 0, 2, 4 and so on, each only when a comma follows the item after it, and keeps
    // the low byte when it is nonzero. For example, "72, 0, 105, 0" gives "Hi".
    for (std::size_t i = 1; i <= commas; i += 2) {
        const std::int32_t value = ParseIntStrict(items[i - 1]);
        if ((value & 0xFF) != 0) {
            result.push_back(static_cast<char>(value & 0xFF));
        }
    }
    return SanitizeText(result);
}

std::string FormatCoordinate(const std::string& text) {
    const std::vector<std::string> parts = SplitComponents(text);
    const auto part = [&parts](std::size_t i) {
        return i < parts.size() ? ParseRational(parts[i]) : 0.0;
    };
    const double degrees = part(0);
    double minutes = part(1);
    double seconds = part(2);
    // Without seconds, the minutes' fraction becomes seconds: 30.5 minutes gives 0.5*100*0.6 = 30
    // seconds and 30 minutes.
    if (seconds == 0) {
        seconds = (minutes - std::trunc(minutes)) * 100 * 0.6;
        minutes = std::trunc(minutes);
    }
    // Values are rounded half away from zero to whole numbers, so "51/1, 30/1, 2625/100" shows 26
    // seconds.
    return FormatFloat("%0.0f", degrees) + " Degrees " + FormatFloat("%0.0f", minutes) + " Minutes " +
           FormatFloat("%0.0f", seconds) + " Seconds";
}

std::string FormatTimeStamp(const std::string& text) {
    const std::vector<std::string> parts = SplitComponents(text);
    const auto part = [&parts](std::size_t i) {
        return i < parts.size() ? ParseRational(parts[i]) : 0.0;
    };
    // The fields are not zero-padded: "14/1, 5/1, 3/1" gives "14:5:3".
    return FormatFloat("%0.0f", part(0)) + ":" + FormatFloat("%0.0f", part(1)) + ":" +
           FormatFloat("%0.0f", part(2));
}

TTagEntry EntryFromRow(const TTagRow& row, std::uint32_t group) {
    // Copies the table row's fields and sets the group; any other TTagEntry fields keep their
    // defaults.
    TTagEntry entry;
    entry.Group = group;
    entry.RecordNo = row.RecordNo;
    entry.TagNo = row.TagNo;
    entry.Name = row.Name;
    entry.Caption = row.Caption;
    entry.ValueList = row.ValueList;
    entry.Pattern = row.Pattern;
    entry.Size = row.Size;
    entry.Formatter = row.Formatter;
    return entry;
}
