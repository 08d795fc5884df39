// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/Placeholders.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct TImageRow;

// The name pattern language of the rename job: placeholders, counter, case and separator. Pure text
// work; whether a name may become a file name is decided by NewNameRefusal.

/// The separator a choice of the drop-down stands for: "Strich" "-", "Unterstrich" "_", "Punkt" ".";
/// a blank for anything else.
QString SeparatorCharacter(const QString& separatorName);

/// The counter as text: with ZeroPadCounter right-aligned in a field CounterDigits wide, filled with
/// zeros (a longer number is not cut); otherwise the plain number.
QString CounterText(int counter, const RenameOptions& options);

/// A name pattern parsed once into its fragments, literal text and placeholders (Placeholders.h), with the
/// options that shape every name: counter, case and separator. Building a row's name only joins the
/// fragments, so a value taken from a photo is inserted as it is and never read for placeholders again.
class TNamePattern {
public:
    explicit TNamePattern(const RenameOptions& options);

    /// The new name of a row without extension: pattern and counter joined by a blank (counter first
    /// with CounterFirst), each placeholder replaced by its value (one without a value stays as written),
    /// then the case, then the blanks turned into the separator. `now` gives the date and time
    /// placeholders; `photoTags` is asked only when the pattern has a placeholder read from the photo.
    QString Name(int counter, const TImageRow& row, const QDateTime& now,
                 const TPhotoTagReader& photoTags = {}) const;

    /// True when the pattern holds a placeholder taken from `source`.
    bool Uses(TPlaceholderSource source) const;

private:
    struct TFragment {
        QString Text; ///< literal text; the token for a placeholder
        const TPlaceholder* Placeholder = nullptr;
    };

    QList<TFragment> mFragments;
    bool mCounterFirst = false;
    bool mZeroPadCounter = false;
    int mCounterDigits = 1;
    bool mUpperCase = false;
    bool mLowerCase = false;
    QString mSeparator; ///< what a blank becomes; empty to keep the blanks
    qint64 mTimeOffsetSeconds = 0;
};

/// The new name of one row (TNamePattern of `options`, for a single name).
QString BuildNewName(const RenameOptions& options, int counter, const TImageRow& row, const QDateTime& now,
                     const TPhotoTagReader& photoTags = {});

/// The new file name: `name`, a dot and the old caption's extension lower-cased (behind its last dot).
QString NewFileName(const QString& name, const QString& oldCaption);

/// Why a new file name cannot be used. Image text (maker, model) and the pattern end up in the name, so
/// a name must not lead out of its folder, and it must stay valid on memory cards and shared Windows
/// folders.
enum class TNameRefusal {
    None,
    Empty,            ///< nothing, or only "." or ".."
    Separator,        ///< a slash or backslash: the name would lead into another folder
    ControlCharacter, ///< a character below 0x20 or DEL
    Reserved,         ///< one of : * ? " < > | (refused by Windows file systems and memory cards)
    TooLong           ///< longer than a file system takes (MaxFileNameBytes)
};
TNameRefusal NewNameRefusal(const QString& fileName);

/// The longest file name, in bytes as the file system stores it, that the file systems of today take.
inline constexpr qsizetype MaxFileNameBytes = 255;

/// Why `fileName` cannot be used, as a sentence for the protocol and the preview ("Der Name ist zu lang
/// ...", "Kein gültiger Dateiname: ..."); empty when nothing stands against it.
QString NameRefusalText(const QString& fileName);
