// SPDX-License-Identifier: MIT
#pragma once

#include <QChar>
#include <QString>
#include <filesystem>

// The rules for a text that becomes one part of a path, a file or folder name that must stay in its
// folder: image text (maker, model, dates), a rename pattern, a name typed into a dialog or given to
// lumora-batch, a name from an update manifest. Whoever turns such a text into a path asks here.

/// What keeps a text from naming an entry of its folder.
enum class TNamePartFault {
    None,
    Empty,           ///< nothing, or only "." or "..": the folder itself or the one above it
    Separator,       ///< a slash or backslash, refused on every system so names stay valid on Windows
    ControlCharacter ///< below 0x20, DEL or a C1 control: breaks a protocol line and hides in a listing
};

/// The first fault of `name` in the order of TNamePartFault; None when it names an entry of its folder.
TNamePartFault NamePartFault(const QString& name);

/// True when `name` names an entry of its folder and nothing else.
inline bool StaysInItsFolder(const QString& name) {
    return NamePartFault(name) == TNamePartFault::None;
}

/// True for a name as a folder listing hands it over (bytes on POSIX, not necessarily UTF-8) that names
/// an entry: not empty, not "." or "..". Such a name is the user's own and may hold any other character.
bool NamesAnEntry(const std::filesystem::path& name);

/// A slash or backslash.
bool IsNameSeparator(QChar c);
/// A character below 0x20, DEL or a C1 control.
bool IsNameControlCharacter(QChar c);
/// One of : * ? " < > |, which Windows file systems and memory cards refuse in a name.
bool IsReservedNameCharacter(QChar c);
