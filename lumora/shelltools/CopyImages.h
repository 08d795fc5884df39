// SPDX-License-Identifier: MIT
#pragma once

#include "support/NativePath.h"

#include <QList>
#include <QString>
#include <atomic>

// Copying the compilation into one target folder: each image under its own file name, never over a file
// that is already there, and a copy that fails leaves no partial file behind.

/// What a copy run reports to its window.
class TCopyObserver {
public:
    virtual ~TCopyObserver() = default;
    /// Before row `row` of `rowCount` is copied; `percent` is the share of rows already done.
    virtual void RowStarted(int row, int rowCount, int percent, const QString& source,
                            const QString& target) = 0;
    /// Row `row` was not copied; `reason` is its file's path, ": " and why, in German.
    virtual void RowFailed(int row, const QString& reason) {
        (void)row;
        (void)reason;
    }
    /// Lets the window handle its events between images.
    virtual void ProcessEvents() {}
};

/// Share of `rowsDone` in `rowCount` in whole per cent (0 to 100); 0 for an empty run.
int CopyProgressPercent(int rowsDone, int rowCount);

/// Copies every file of `files` (the rows' real paths) into `targetFolder` under its own
/// file name, in list order. A file whose name is already taken in the target folder (also by an earlier
/// row of the same run, or by a link, which is never followed), a missing or unreadable source and a failed
/// write count as not copied and are skipped, each reported with its reason (RowFailed). Stops before the
/// next row when `abortRequested` is set. Returns the number of files copied.
int CopyImages(const QList<TNativePath>& files, const QString& targetFolder, TCopyObserver& observer,
               const std::atomic<bool>& abortRequested);

/// Creates `folder` with every missing parent folder. False with the system's reason in German in `error`.
bool CreateFolderWithParents(const QString& folder, QString* error);
