// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenamePattern.h"

#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/Protocol.h"
#include "support/NameRules.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"
#include "support/eStrTools.h"

#include <algorithm>

namespace {

/// Character by character, so the name keeps its length as the code-page conversion did ("ß" stays).
QString withCase(const QString& text, bool upper) {
    // Each QChar is mapped on its own, so one UTF-16 unit always becomes one unit and the
    // whole-string case mappings that can lengthen a name are never used.
    QString result = text;
    for (QChar& c : result) {
        c = upper ? c.toUpper() : c.toLower();
    }
    return result;
}

/// The length of a name as the file system stores it.
qsizetype nameBytes(const QString& fileName) {
    // The length is the size of NativePath's native string, not of the QString, so NewNameRefusal
    // compares the stored form of the name against MaxFileNameBytes.
    return static_cast<qsizetype>(NativePath(fileName).native().size());
}

QString counterText(int counter, bool zeroPad, int digits) {
    const QString number = QString::number(counter);
    // rightJustified pads without truncating: counter 7 with 3 digits gives "007", and 1234 with 3
    // digits stays "1234".
    return zeroPad ? number.rightJustified(digits, u'0') : number;
}

/// The placeholder whose token stands in `pattern` at `position`; none of the tokens begins another.
const TPlaceholder* placeholderAt(const QString& pattern, qsizetype position) {
    // The first placeholder whose token starts at `position` wins; callers only pass a position
    // inside the pattern, so sliced stays in range.
    for (const TPlaceholder& placeholder : Placeholders()) {
        if (QStringView(pattern).sliced(position).startsWith(QLatin1String(placeholder.Token))) {
            return &placeholder;
        }
    }
    return nullptr;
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
    // An empty or unknown choice yields a blank, so Name's blank replacement then leaves the name
    // unchanged.
    return QStringLiteral(" ");
}

QString CounterText(int counter, const RenameOptions& options) {
    return counterText(counter, options.ZeroPadCounter, options.CounterDigits);
}

TNamePattern::TNamePattern(const RenameOptions& options)
    : mCounterFirst(options.CounterFirst), mZeroPadCounter(options.ZeroPadCounter),
      mCounterDigits(options.CounterDigits), mUpperCase(options.UpperCase), mLowerCase(options.LowerCase),
      mSeparator(options.UseSeparator ? SeparatorCharacter(options.Separator) : QString()),
      mTimeOffsetSeconds(options.TimeOffsetSeconds) {
    const QString& pattern = options.NamePattern;
    QString literal;
    // A '%' that starts no known token is kept as literal text, so "50%" stays one literal
    // fragment.
    for (qsizetype position = 0; position < pattern.size();) {
        const TPlaceholder* placeholder =
            pattern.at(position) == u'%' ? placeholderAt(pattern, position) : nullptr;
        if (placeholder == nullptr) {
            literal.append(pattern.at(position));
            ++position;
            continue;
        }
        // The pending literal run is closed before each placeholder, keeping the fragments in
        // pattern order.
        if (!literal.isEmpty()) {
            mFragments.append({literal});
            literal.clear();
        }
        // The token is stored as the fragment's text, so a placeholder without a value is written
        // back exactly as it stood.
        const QString token = QLatin1String(placeholder->Token);
        mFragments.append({token, placeholder});
        position += token.size();
    }
    if (!literal.isEmpty()) {
        mFragments.append({literal});
    }
}

QString TNamePattern::Name(int counter, const TImageRow& row, const QDateTime& now,
                           const TPhotoTagReader& photoTags) const {
    // A function-local reader that always returns an empty text, so every placeholder gets a
    // callable even when the caller passed none.
    static const TPhotoTagReader noPhoto = [](const char*) {
        return QString();
    };
    // The recorded time, shifted by the offset, is worked out once per name and shared by all
    // placeholders.
    const TPlaceholderInput input{row, now, mTimeOffsetSeconds, RecordedDateTime(row, mTimeOffsetSeconds),
                                  photoTags ? photoTags : noPhoto};
    QString pattern;
    for (const TFragment& fragment : mFragments) {
        const std::optional<QString> value =
            fragment.Placeholder != nullptr ? fragment.Placeholder->Value(input) : std::nullopt;
        // Only nullopt falls back to the token; an empty value removes the placeholder from the
        // name.
        pattern += value ? *value : fragment.Text;
    }
    const QString counterPart = counterText(counter, mZeroPadCounter, mCounterDigits);
    // The joining blank comes before case and separator, so it is replaced too: "Urlaub", counter
    // 3, two zero-padded digits and "_" give "Urlaub_03", or "03_Urlaub" with CounterFirst.
    QString name = mCounterFirst ? counterPart + u' ' + pattern : pattern + u' ' + counterPart;
    // When both case options are set, upper case wins.
    if (mUpperCase) {
        name = withCase(name, true);
    } else if (mLowerCase) {
        name = withCase(name, false);
    }
    if (!mSeparator.isEmpty()) {
        // Every blank is replaced, including blanks inside literal text and photo values.
        name.replace(u' ', mSeparator);
    }
    return name;
}

bool TNamePattern::Uses(TPlaceholderSource source) const {
    return std::any_of(mFragments.begin(), mFragments.end(), [source](const TFragment& fragment) {
        return fragment.Placeholder != nullptr && fragment.Placeholder->Source == source;
    });
}

QString BuildNewName(const RenameOptions& options, int counter, const TImageRow& row, const QDateTime& now,
                     const TPhotoTagReader& photoTags) {
    // The pattern is parsed anew on every call; for many rows, build one TNamePattern and call
    // Name per row.
    return TNamePattern(options).Name(counter, row, now, photoTags);
}

QString NewFileName(const QString& name, const QString& oldCaption) {
    return name + u'.' + GetExtensionLower(oldCaption);
}

TNameRefusal NewNameRefusal(const QString& fileName) {
    // Only the first fault is reported: the name-part faults come first, then reserved characters,
    // and length is checked last.
    switch (NamePartFault(fileName)) {
    case TNamePartFault::Empty:
        return TNameRefusal::Empty;
    case TNamePartFault::Separator:
        return TNameRefusal::Separator;
    case TNamePartFault::ControlCharacter:
        return TNameRefusal::ControlCharacter;
    case TNamePartFault::None:
        break;
    }
    if (std::any_of(fileName.begin(), fileName.end(), IsReservedNameCharacter)) {
        return TNameRefusal::Reserved;
    }
    return nameBytes(fileName) > MaxFileNameBytes ? TNameRefusal::TooLong : TNameRefusal::None;
}

QString NameRefusalText(const QString& fileName) {
    switch (NewNameRefusal(fileName)) {
    case TNameRefusal::None:
        return {};
    case TNameRefusal::TooLong:
        // Only a name that is too long gets its own sentence with both byte counts; the four other
        // refusals share the generic text.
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
