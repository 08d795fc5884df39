// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

/// One verified file of an update and the place it goes to.
struct TInstallFile {
    QString Source; ///< the verified download in the working folder
    QString Target; ///< its place in the program folder
    unsigned Mode;  ///< the permission bits it gets there
};

/// Puts all `files` in place, or none of them. First each one is staged beside its target (same folder,
/// hidden name of its own, folders missing on the way created); only when all are staged are they moved
/// over their targets, each in one step, the replaced files kept beside them until the end. When a move
/// fails, every file moved before it is put back, the staged files and the new folders go again, and the
/// program folder is as it was. A target that is a folder is never replaced. False with a German reason
/// and, in `failedTarget`, the target that failed; in the worst case the reason also names a replaced
/// file that could not be put back and where it lies.
bool InstallAllOrNothing(const std::vector<TInstallFile>& files, QString* failedTarget, QString* error);
