// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenamePattern.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/SafeNamePart.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"
#include "support/eStrTools.h"

namespace {

/// Character by character, so the name keeps its length as the code-page conversion did ("ß" stays).
QString withCase(const QString& text, bool upper) {
    QString result = text;
    for (QChar& c : result) {
        c = upper ? c.toUpper() : c.toLower();
    }
    return result;
}

/// The length of a name as the file system stores it.
qsizetype nameBytes(const QString& fileName) {
    return static_cast<qsizetype>(NativePath(fileName).native().size());
}

/// An EXIF placeholder takes its cell's text made safe for a name; an empty cell leaves it as written.
QString replaceCell(const QString& name, const QString& placeholder, const QString& cell) {
    const QString value = cell.trimmed();
    return value.isEmpty() ? name : ReplaceAll(name, placeholder, SafeNamePart(value));
}

} // namespace

QString SeparatorCharacter(const QString& separatorName) {
    if (separatorName == QLatin1String("Strich")) {
        return QStringLiteral("-");
    }
    if (separatorName == QLatin1String("Unterstrich")) {
        return QStringLiteral("_");
    }
    if (separatorName == QLatin1String("Punkt")) {
        return QStringLiteral(".");
    }
    return QStringLiteral(" ");
}

QString CounterText(int counter, const RenameOptions& options) {
    const QString number = QString::number(counter);
    return options.ZeroPadCounter ? number.rightJustified(options.CounterDigits, u'0') : number;
}

QString BuildNewName(const RenameOptions& options, int counter, const TImageRow& row, const QDateTime& now,
                     const QString& subSeconds) {
    const QString counterText = CounterText(counter, options);
    QString name = options.CounterFirst ? counterText + u' ' + options.NamePattern
                                        : options.NamePattern + u' ' + counterText;

    const QDate today = now.date();
    const QTime time = now.time();
    name = ReplaceAll(name, QStringLiteral("%DL"), DottedDate(today));
    name = ReplaceAll(name, QStringLiteral("%DK"),
                      ZeroPadded(today.day(), 2) + u'.' + ZeroPadded(today.month(), 2) + u'.' +
                          ZeroPadded(today.year() % 100, 2));
    // The time separator of this system is the colon, which no file name may hold: a pattern with %Z fails
    // on every row, as it does on Windows.
    name = ReplaceAll(name, QStringLiteral("%Z"),
                      ZeroPadded(time.hour(), 2) + u':' + ZeroPadded(time.minute(), 2));
    name = ReplaceAll(name, QStringLiteral("%J"), ZeroPadded(today.year(), 4));
    const std::optional<QDateTime> recorded = RecordedDateTime(row, options.TimeOffsetSeconds);
    // Without a correction the date is the cell exactly as listed.
    const QString recordedDate = options.TimeOffsetSeconds != 0 && recorded
                                     ? recorded->toString(QStringLiteral("dd.MM.yyyy"))
                                     : row.Cells[CellExifDate];
    name = replaceCell(name, QStringLiteral("%EXD"), recordedDate);
    name = replaceCell(name, QStringLiteral("%EXM"), row.Cells[CellMaker]);
    name = replaceCell(name, QStringLiteral("%EXA"), row.Cells[CellResolution]);
    name = replaceCell(name, QStringLiteral("%EXL"), row.Cells[CellModel]);
    // Hyphens, not colons: these names stay valid on every file system.
    if (recorded) {
        name = ReplaceAll(name, QStringLiteral("%EXT"), recorded->toString(QStringLiteral("hh-mm-ss")));
        name = ReplaceAll(name, QStringLiteral("%EXI"),
                          recorded->toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
    }
    name = replaceCell(name, QStringLiteral("%EXS"), subSeconds);

    if (options.UpperCase) {
        name = withCase(name, true);
    } else if (options.LowerCase) {
        name = withCase(name, false);
    }
    if (options.UseSeparator) {
        name = ReplaceAll(name, QStringLiteral(" "), SeparatorCharacter(options.Separator));
    }
    return name;
}

QString NewFileName(const QString& name, const QString& oldCaption) {
    return name + u'.' + GetExtensionLower(oldCaption);
}

TNameRefusal NewNameRefusal(const QString& fileName) {
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")) {
        return TNameRefusal::Empty;
    }
    for (const QChar c : fileName) {
        if (c == u'/' || c == u'\\') {
            return TNameRefusal::Separator;
        }
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            return TNameRefusal::ControlCharacter;
        }
        if (c == u':' || c == u'*' || c == u'?' || !IsValidFileName(QString(c))) {
            return TNameRefusal::Reserved;
        }
    }
    return nameBytes(fileName) > MaxFileNameBytes ? TNameRefusal::TooLong : TNameRefusal::None;
}

QString NameRefusalText(const QString& fileName) {
    switch (NewNameRefusal(fileName)) {
    case TNameRefusal::None:
        return {};
    case TNameRefusal::TooLong:
        return QStringLiteral("Der Name ist zu lang (%1 Bytes, höchstens %2): %3")
            .arg(nameBytes(fileName))
            .arg(MaxFileNameBytes)
            .arg(PrintableText(fileName));
    case TNameRefusal::Empty:
    case TNameRefusal::Separator:
    case TNameRefusal::ControlCharacter:
    case TNameRefusal::Reserved:
        break;
    }
    return QStringLiteral("Kein gültiger Dateiname: ") + PrintableText(fileName);
}

bool IsPlainFileName(const QString& name) {
    const TNameRefusal refusal = NewNameRefusal(name);
    return refusal == TNameRefusal::None || refusal == TNameRefusal::Reserved ||
           refusal == TNameRefusal::TooLong;
}
