// SPDX-License-Identifier: MIT
#include "support/NativePath.h"

#include <QStringDecoder>
#include <array>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned bytes keep their Latin-1
// control characters so that no byte is lost.
constexpr std::array<char16_t, 32> Cp1252High{0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                              0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps each byte to exactly one QChar, so the output has as many characters as there are bytes.
// Bytes 0x80 to 0x9F go through the table (0x80 gives U+20AC), and every other byte keeps its
// Latin-1 code point (0xE9 gives é).
QString decodeCp1252(QByteArrayView bytes) {
    QString result;
    result.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        result.append(b >= 0x80 && b <= 0x9F ? QChar(Cp1252High[b - 0x80]) : QChar(b));
    }
    return result;
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

QString DecodeUtf8OrWindows1252(QByteArrayView bytes) {
    // ASCII reads the same in all three encodings, so the decoder is skipped.
    if (isAscii(bytes)) {
        return QString::fromLatin1(bytes);
    }
    // Stateless, so hasError reflects only these bytes. Any invalid sequence sends the whole text
    // to Windows-1252; "M\xfcnchen" thus becomes "München".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8(bytes);
    if (!utf8.hasError()) {
        return decoded;
    }
    return decodeCp1252(bytes);
}
