// SPDX-License-Identifier: MIT
#include "support/IniFile.h"

#include "support/ErrorReport.h"
#include "support/FileWriter.h"
#include "support/SystemErrorText.h"

#include <QFile>
#include <QStringDecoder>
#include <limits>
#include <optional>

namespace {

// Names match ignoring case, so "Main" and "MAIN" are one section for the lookups and for the
// duplicate checks in ReadSections and ReadSection.
bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Either character would split the entry when read back, because parse turns lone CR into a line
// end as well as LF.
bool holdsLineBreak(const QString& text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

// Returns the digit's value only when it is below base, so 'a' in base 10 and 'g' in any base give
// -1, which parseInteger takes as not a number.
int digitValue(QChar c, int base) {
    int value = -1;
    if (c >= u'0' && c <= u'9') {
        value = c.unicode() - u'0';
    } else if (c >= u'a' && c <= u'f') {
        value = c.unicode() - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
        value = c.unicode() - u'A' + 10;
    }
    return value < base ? value : -1;
}

/// A 32-bit integer in the whole text, or nothing. Accepts a sign, then decimal digits, or with `hex`
/// also "0x"/"$" followed by hexadecimal digits.
std::optional<int> parseInteger(const QString& text, bool hex) {
    qsizetype pos = 0;
    bool negative = false;
    // Only one sign is taken; "+-5" fails at the second sign as not a digit.
    if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    int base = 10;
    // With hex off, "$1F" and "0x1F" reach the digit loop and fail on '$' or 'x'.
    if (hex && pos < text.size() && text[pos] == u'$') {
        base = 16;
        ++pos;
    } else if (hex && pos + 1 < text.size() && text[pos] == u'0' &&
               (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
        base = 16;
        pos += 2;
    }
    // An empty text, a lone sign or a lone prefix such as "-" or "0x" has no digits and gives
    // nothing.
    if (pos >= text.size()) {
        return std::nullopt;
    }
    // 2147483648 is allowed only for a negative number, since int holds -2147483648 but not
    // +2147483648; qint64 keeps that magnitude representable.
    const qint64 limit =
        negative ? -qint64{std::numeric_limits<int>::min()} : std::numeric_limits<int>::max();
    qint64 magnitude = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = digitValue(text[pos], base);
        if (digit < 0) {
            return std::nullopt;
        }
        magnitude = magnitude * base + digit;
        // Checked after each digit, so the magnitude stays far inside qint64; "2147483648" fails
        // at its last digit, "-2147483648" passes and negates to the int minimum.
        if (magnitude > limit) {
            return std::nullopt;
        }
    }
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QString decodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringConverter::Utf8);
    QString text = utf8.decode(bytes);
    // Files edited with an 8-bit Windows editor are no valid UTF-8; reading them as Latin-1 keeps every
    // byte instead of turning unknown lines into replacement characters.
    if (utf8.hasError()) {
        text = QString::fromLatin1(bytes);
    }
    return text;
}

} // namespace

TIniFile::TIniFile(const QString& fileName, TNumbers numbers) : mFileName(fileName), mNumbers(numbers) {
    QFile file(mFileName);
    // A missing file is no error: there are no lines, reads give their defaults and the first
    // write creates the file.
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that exists but cannot be opened or read is marked unreadable so that save
        // refuses to overwrite it; the reason text is kept for that message.
        mUnreadable = true;
        mReadError = FileDeviceErrorText(file);
        return;
    }
    const QByteArray contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        mUnreadable = true;
        mReadError = FileDeviceErrorText(file);
        return;
    }
    parse(contents);
}

TIniFile TIniFile::FromBytes(const QByteArray& contents, TNumbers numbers) {
    TIniFile ini;
    ini.mNumbers = numbers;
    ini.mUnreadable = true; // no file behind it to write
    ini.parse(contents);
    return ini;
}

void TIniFile::parse(const QByteArray& contents) {
    const QString text = decodeText(contents);

    // CR LF is the form we write; lone LF or CR line ends (files edited elsewhere) separate lines as well.
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList rawLines = normalised.split(u'\n');
    // A final line end leaves an empty last piece after split; dropping it keeps save from adding
    // a blank line on each rewrite.
    if (!rawLines.isEmpty() && rawLines.back().isEmpty()) {
        rawLines.removeLast();
    }
    for (const QString& raw : std::as_const(rawLines)) {
        // Each line keeps its raw text, so lines that are neither headers nor keys, such as
        // comments and blanks, are written back unchanged.
        TLine line{raw, TLine::TKind::Other, {}, {}, {}};
        const QString trimmed = raw.trimmed();
        const qsizetype equals = trimmed.indexOf(u'=');
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.indexOf(u']');
            line.kind = TLine::TKind::Section;
            // Without ']' the rest after '[' is the name: "[Main] x" and "[Main" both give "Main".
            line.section = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!trimmed.startsWith(u';') && equals > 0) {
            line.kind = TLine::TKind::Key;
            line.key = trimmed.left(equals).trimmed();
            line.value = trimmed.mid(equals + 1).trimmed();
        }
        mLines.push_back(std::move(line));
    }
}

int TIniFile::findSection(const QString& section) const {
    for (std::size_t i = 0; i < mLines.size(); ++i) {
        if (mLines[i].kind == TLine::TKind::Section && sameName(mLines[i].section, section)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int TIniFile::findKey(const QString& section, const QString& key) const {
    // Like the system's profile functions, only the first section of a name counts.
    const int header = findSection(section);
    if (header < 0) {
        return -1;
    }
    // The search ends at the next header, so a key of that name in a later section is not found
    // here.
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < mLines.size(); ++i) {
        if (mLines[i].kind == TLine::TKind::Section) {
            break;
        }
        if (mLines[i].kind == TLine::TKind::Key && sameName(mLines[i].key, key)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    const int line = findKey(section, key);
    return line < 0 ? defaultValue : mLines[static_cast<std::size_t>(line)].value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    const int line = findKey(section, key);
    if (line < 0) {
        return defaultValue;
    }
    // With Decimal numbers "0x10" gives defaultValue, with DecimalOrHex it gives 16; a value
    // outside the int range also gives defaultValue.
    return parseInteger(mLines[static_cast<std::size_t>(line)].value, mNumbers == TNumbers::DecimalOrHex)
        .value_or(defaultValue);
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    // The default is passed as 1 or 0 so that a missing or non-integer value returns it unchanged;
    // "2" or "-1" read as true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const {
    return findSection(section) >= 0;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

QStringList TIniFile::ReadSections() const {
    QStringList names;
    for (const TLine& line : mLines) {
        // Headers that repeat under another case are listed once, in the spelling met first.
        if (line.kind == TLine::TKind::Section && !names.contains(line.section, Qt::CaseInsensitive)) {
            names.append(line.section);
        }
    }
    return names;
}

QStringList TIniFile::ReadSection(const QString& section) const {
    QStringList keys;
    const int header = findSection(section);
    if (header < 0) {
        return keys;
    }
    for (std::size_t i = static_cast<std::size_t>(header) + 1; i < mLines.size(); ++i) {
        if (mLines[i].kind == TLine::TKind::Section) {
            break;
        }
        if (mLines[i].kind == TLine::TKind::Key && !keys.contains(mLines[i].key, Qt::CaseInsensitive)) {
            keys.append(mLines[i].key);
        }
    }
    return keys;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value, QString* error) {
    // Names and value are trimmed before the checks and before storing, so " x " is stored as "x";
    // the error texts show the names as given.
    const QString sectionName = section.trimmed();
    const QString keyName = key.trimmed();
    const QString text = value.trimmed();
    // Such names and values would change the structure of the file when read back.
    if (sectionName.isEmpty() || sectionName.contains(u']') || holdsLineBreak(sectionName)) {
        return ReportFailure(error, QStringLiteral("Ungültiger Abschnittsname \"%1\".").arg(section));
    }
    if (keyName.isEmpty() || keyName.contains(u'=') || keyName.startsWith(u'[') || keyName.startsWith(u';') ||
        holdsLineBreak(keyName)) {
        return ReportFailure(error, QStringLiteral("Ungültiger Schlüsselname \"%1\".").arg(key));
    }
    if (holdsLineBreak(text)) {
        return ReportFailure(error,
                             QStringLiteral("Der Wert für \"%1\" enthält einen Zeilenumbruch.").arg(key));
    }

    // Changes go into a copy, and mLines is replaced only after save succeeds, so a failed write
    // leaves the object matching the file on disk.
    std::vector<TLine> lines = mLines;
    const int existing = findKey(sectionName, keyName);
    if (existing >= 0) {
        TLine& line = lines[static_cast<std::size_t>(existing)];
        line.value = text;
        // The line is rebuilt from the stored key, so the key keeps its first spelling; spaces
        // around '=' and the old value are dropped.
        line.text = line.key + u'=' + text;
    } else {
        TLine line{keyName + u'=' + text, TLine::TKind::Key, {}, keyName, text};
        const int header = findSection(sectionName);
        if (header < 0) {
            lines.push_back({u'[' + sectionName + u']', TLine::TKind::Section, sectionName, {}, {}});
            lines.push_back(std::move(line));
        } else {
            // Behind the last key of the section, so that blank lines and comments before the next
            // section stay where they are and keys keep the order of their first writing.
            std::size_t insertAt = static_cast<std::size_t>(header) + 1;
            // Example: header at 0, a key at 1, a blank line at 2 and the next header at 3 give
            // insertAt 2, so the new key goes before the blank line; a section with no keys takes
            // it right after its header.
            for (std::size_t i = insertAt; i < lines.size() && lines[i].kind != TLine::TKind::Section; ++i) {
                if (lines[i].kind == TLine::TKind::Key) {
                    insertAt = i + 1;
                }
            }
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
        }
    }
    return save(lines, error);
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value, QString* error) {
    return WriteString(section, key, QString::number(value), error);
}

bool TIniFile::WriteBool(const QString& section, const QString& key, bool value, QString* error) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"), error);
}

bool TIniFile::save(std::vector<TLine>& lines, QString* error) {
    if (mUnreadable) {
        // Rewriting a file we could not read would drop everything it holds.
        const QString reason = mReadError.isEmpty() ? QString() : QStringLiteral(": ") + mReadError;
        return ReportFailure(
            error, QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden%2.").arg(mFileName, reason));
    }
    QString text;
    for (const TLine& line : lines) {
        text += line.text + QStringLiteral("\r\n");
    }

    // The whole text is written as UTF-8 through WriteWholeFile, whose error text reaches the
    // caller; on failure mLines stays as before.
    if (!WriteWholeFile(mFileName, text.toUtf8(), error)) {
        return false;
    }
    mLines = std::move(lines);
    return true;
}
