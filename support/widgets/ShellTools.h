// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

// File helpers that open windows or play sounds; they live apart from the logic library, which never
// links Qt Widgets. Like the other helpers they report failure in their result only.

/// The folder the folder dialog starts from.
enum class TRootFolder {
    Drives ///< the computer's drives (the file system root)
};

/// Folder dialog (through userDialogs()) with `title`, in which every folder under `root` can be chosen. It
/// starts where DialogStartFolder says for `folderEdit`, the text of the folder edit it serves. The chosen
/// folder in native form without trailing separator (except for the root), or empty on cancel or failure.
QString BrowseForFolder(TRootFolder root, const QString& title, const QString& folderEdit = {});

/// Opens a small non-modal window with name, folder, size, dates and permissions of `path`, owned by
/// `owner` (may be nullptr). False when the path does not exist.
bool ShowFileProperties(QWidget* owner, const QString& path);

/// When `enabled`, starts playing the sound file and returns at once; a sound still playing is cut off.
/// A missing file or audio device stays silent. Needs a running QApplication.
void PlaySoundFile(const QString& path, bool enabled);
