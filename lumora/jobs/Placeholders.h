// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

struct TImageRow;

// The placeholders of the name pattern, one row each. The rename dialog's menu, the command line's
// help and the pattern parser read this one table; the help page and the man page are checked against
// it by a test. Adding a placeholder means adding a row (and its lines in the help page and the man
// page).

/// Where a placeholder's value comes from.
enum class TPlaceholderSource {
    Clock, ///< the moment the name is built: a name built before a row's turn may differ from its own
    Row,   ///< the row's cells in the list
    Photo  ///< the photo itself, read for each row that is renamed
};

/// The text of an Exif tag of the photo by its name ("SubSecTimeOriginal"), as stored; empty when the
/// photo has none.
using TPhotoTagReader = std::function<QString(const char* tagName)>;

/// A reader of the photo at `file`, which reads the file once, on the first question.
TPhotoTagReader PhotoTagsOf(const std::filesystem::path& file);

/// What a placeholder's value is made of for one row.
struct TPlaceholderInput {
    const TImageRow& Row;
    QDateTime Now;                     ///< date and time of the moment the name is built
    qint64 TimeOffsetSeconds = 0;      ///< the clock correction of the recording time
    std::optional<QDateTime> Recorded; ///< the recording time, corrected; nothing without a date
    const TPhotoTagReader& PhotoTags;  ///< asked only by placeholders of TPlaceholderSource::Photo
};

/// One placeholder of the name pattern.
struct TPlaceholder {
    const char* Token;       ///< as typed, case-sensitive: "%EXD"
    const char* MenuGroup;   ///< the group of the dialog's "Platzhalter" menu; nullptr: typed only
    const char* MenuCaption; ///< the menu item's text
    const char* HelpLine;    ///< what it stands for, in the command line's help
    TPlaceholderSource Source;
    /// The value for a row, inserted as it is and never read again for placeholders; nothing leaves the
    /// token in the name as written (an empty cell).
    std::optional<QString> (*Value)(const TPlaceholderInput& input);
};

/// Every placeholder, in the order of the dialog's menu.
std::span<const TPlaceholder> Placeholders();
