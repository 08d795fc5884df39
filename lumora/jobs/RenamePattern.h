// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobRequest.h"

#include <QDateTime>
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

/// The new name of a row without extension: pattern and counter joined by a blank (counter first with
/// CounterFirst), the placeholders %DL %DK %Z %J %EXD %EXM %EXA %EXL %EXT %EXI %EXS replaced in that order
/// (an EXIF placeholder without a value stays as written; a value goes in as SafeNamePart makes it), then
/// the case, then the blanks turned into the separator. `now` gives the date and time placeholders; the
/// recording time (%EXD, %EXT, %EXI) is moved by the options' clock correction; `subSeconds` are the
/// recording time's fractions (%EXS).
QString BuildNewName(const RenameOptions& options, int counter, const TImageRow& row, const QDateTime& now,
                     const QString& subSeconds = QString());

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

/// True when a name typed for a file the job writes (description file, combined report) names a file in
/// the job's folder: not empty, not "." or "..", no separator and no control character (a name too long
/// names one too; writing it then fails with its reason).
bool IsPlainFileName(const QString& name);
