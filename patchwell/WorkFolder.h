// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

/// Makes `folder` the private, empty working folder of an update run: created with access for the
/// current user only when missing (its parent folders too), otherwise checked to be a real folder (no
/// symbolic link) owned by the current user and then emptied, so nothing another user or an earlier run
/// left there can be installed. False with a German reason when that cannot be ensured.
bool PreparePrivateFolder(const QString& folder, QString* error);

/// Creates the subfolder `relative` (segments separated by '/') below the private folder `root` with
/// access for the current user only. False with a German reason on failure.
bool CreatePrivateSubfolder(const QString& root, const QString& relative, QString* error);

/// Removes the working folder `folder` with everything in it; a symbolic link there is removed itself,
/// never what it points to.
void RemoveWorkFolder(const QString& folder);

/// Sets the permission bits of `path` (as chmod does). False with a German reason on failure.
bool SetFileMode(const QString& path, unsigned mode, QString* error);

/// The permission bits of an existing file, or -1 when there is none.
int ExistingFileMode(const QString& path);
