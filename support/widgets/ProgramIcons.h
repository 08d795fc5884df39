// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractFileIconProvider>
#include <QIcon>
#include <QString>

// The program's pictures come from the desktop's icon theme, so that they fit the rest of the desktop. Where
// no desktop sets a theme (a window manager alone, a minimal system) the Debian theme the set-up installs
// stands in; and where a theme lacks a picture, our own (a resource of this library) is drawn, so the
// program never shows the blank pages of an empty theme.

/// The theme the set-up installs and the program falls back to.
inline constexpr char ProgramIconThemeName[] = "Adwaita";

/// Chooses the icon theme: the desktop's when it sets one, else ProgramIconThemeName from the system's icon
/// folders. Call once the application object exists.
void SetUpIconTheme();

/// The picture `name` (freedesktop icon naming, e.g. "folder-open") from the theme, our own where the theme
/// has none.
QIcon ProgramIcon(const QString& name);

/// Our own picture `name` (as ProgramIcon draws it without a theme); null when we have none.
QIcon OwnIcon(const QString& name);

/// File-type icons for the image list: the theme's icon of the file's type, else the theme's generic icon of
/// its kind, else our own picture of an image.
class TFileTypeIconProvider final : public QAbstractFileIconProvider {
public:
    using QAbstractFileIconProvider::icon;
    QIcon icon(const QFileInfo& info) const override;
};
