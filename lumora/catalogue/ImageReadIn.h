// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ImageRow.h"
#include "lumora/metadata/PhotoFileTypes.h"

#include <QString>
#include <atomic>
#include <filesystem>
#include <optional>

class TImageListModel;
class TMetadataCache;

/// What a folder read-in tells the window; every hook defaults to doing nothing, which is what a headless
/// caller wants.
class TReadInObserver {
public:
    virtual ~TReadInObserver() = default;
    /// Handle pending window events; `rowsAdded` rows of this read-in are in the list so far.
    virtual void ProcessEvents(int rowsAdded) { (void)rowsAdded; }
    /// The folder search has ended with `found` files; the rows follow.
    virtual void SearchFinished(int found) { (void)found; }
    /// A batch of rows has been appended; `rowsAdded` rows of this read-in are in the list.
    virtual void RowsAdded(int rowsAdded) { (void)rowsAdded; }
    /// The read-in has ended (completely or aborted).
    virtual void Finished(int rowsAdded) { (void)rowsAdded; }
};

/// Pacing of a read-in: rows are appended in batches so that the view repaints a limited number of times per
/// second, and pending events are handled often enough for the window to stay responsive. Also whether the
/// read-in enters linked folders, and which files it lists.
struct TReadInPacing {
    int EventIntervalMs = 20; ///< at most this long between two ProcessEvents calls (0: before every row)
    int BatchIntervalMs = 33; ///< at most this long between two appended batches (0: every row)
    int Workers = 0;          ///< threads that read the files (0: one per core)
    bool FollowFolderLinks = true; ///< enter linked folders below the folder read in (TSearchTool)
    TListedTypes Types;            ///< the photo files listed; with raw files, RAW+JPEG pairs are one row
    TMetadataCache* Cache =
        nullptr; ///< cells of unchanged files taken from there, new ones kept; none: read all
};

/// The row for the image file at `path`: name, folder, file date and time, type and the EXIF cells, marked,
/// with `path` as its real path. Empty when the path names no file or a file that `types` does not list
/// (JPEG files always: extension jpg, jpeg or jpe in any case): rows always hold all nine cells. A JPEG
/// file with a raw file of the same name beside it takes that as its companion when `types` lists raw
/// files. Asks `model` for the row's icon index.
std::optional<TImageRow> BuildImageRow(const std::filesystem::path& path, TImageListModel& model,
                                       const TListedTypes& types = {});
/// The same for a path the user typed, chose or dropped.
std::optional<TImageRow> BuildImageRow(const QString& path, TImageListModel& model,
                                       const TListedTypes& types = {});

/// The filter of the dialogs that choose pictures for the list: every extension `types` lists.
QString ImageOpenFilter(const TListedTypes& types = {});

/// Adds one row for the image file at `path`; false when nothing was added (missing, not a file, not listed).
bool AddImageFile(TImageListModel& model, const std::filesystem::path& path, const TListedTypes& types = {});
bool AddImageFile(TImageListModel& model, const QString& path, const TListedTypes& types = {});

/// Reads the folder `folder` and all its subfolders in: one row per listed photo (TReadInPacing::Types) in
/// the scanner's order, appended below the existing rows. Clears `abortRequested` first and stops between
/// rows once it is set; rows added before a stop stay, complete and marked. Returns the number of rows added.
/// The files are read on worker threads (TReadInPacing::Workers); the list, the model and `observer` are
/// only touched on the calling thread. With a cache, a file whose version it knows is not read; the cells
/// read are written to it at the end, and after a complete read-in it forgets the files no longer found.
int AddFolderImages(TImageListModel& model, const std::filesystem::path& folder,
                    std::atomic<bool>& abortRequested, TReadInObserver& observer,
                    const TReadInPacing& pacing = {});
/// The same for a folder text the user typed or chose; the text is trimmed first.
int AddFolderImages(TImageListModel& model, const QString& folder, std::atomic<bool>& abortRequested,
                    TReadInObserver& observer, const TReadInPacing& pacing = {});
