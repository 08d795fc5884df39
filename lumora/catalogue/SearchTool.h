// SPDX-License-Identifier: MIT
#pragma once

#include "support/FileIdentity.h"

#include <QString>
#include <atomic>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

/// Collects the full paths of all files below a root folder whose full path matches a wildcard mask, in the
/// file system's own order, depth first. Reports no errors: what cannot be read contributes nothing.
///
/// Paths are kept exactly as the file system names them (a name need not be valid UTF-8); the mask is
/// matched against their readable text (PathDisplayText). Linked folders are entered like any folder
/// (unless SetFollowFolderLinks(false) says otherwise); a folder that is already on the way down from the
/// root (the same device and inode, a link back up the tree) is not entered again, so every search ends.
///
/// There is no all-drives root on this platform: the root folder "/" already holds every mounted file
/// system, so no name stands for "all drives".
class TSearchTool {
public:
    TSearchTool() = default;
    ~TSearchTool();
    TSearchTool(const TSearchTool&) = delete;
    TSearchTool& operator=(const TSearchTool&) = delete;

    /// Runs a complete search on the caller's thread; results replace those of an earlier search.
    void Search(const std::filesystem::path& rootFolder, const QString& mask, bool recursive);
    /// The same for a folder the user typed or chose.
    void Search(const QString& rootFolder, const QString& mask, bool recursive);

    /// Decides by a file's name (its bytes as on disk, without folder) whether a search returns it.
    using TNameFilter = std::function<bool(const std::filesystem::path& name)>;
    /// Runs a complete search, as above, for the files whose name passes `filter` in place of a mask.
    void Search(const std::filesystem::path& rootFolder, TNameFilter filter, bool recursive);
    /// Asks a running search to end early and waits for it, handling pending events meanwhile.
    void Stop();

    /// Number of files found; safe to read while a search runs on another thread.
    int FoundCount() const { return mFoundCount.load(); }
    /// The i-th path found, 0 <= i < FoundCount(), once the search has ended.
    const std::filesystem::path& FoundFile(int i) const {
        return mFoundFiles.at(static_cast<std::size_t>(i));
    }
    /// All paths found, in the order found.
    const std::vector<std::filesystem::path>& FoundFiles() const { return mFoundFiles; }
    /// The files found, handed over: the tool holds none afterwards.
    std::vector<std::filesystem::path> TakeFoundFiles() { return std::exchange(mFoundFiles, {}); }

    bool Busy() const { return mBusy.load() != 0; }
    bool StopRequested() const { return mStopRequested.load() != 0; }
    bool Recursive() const { return mRecursive; }
    const std::filesystem::path& RootFolder() const { return mRootFolder; }
    /// The mask of the last search; empty for a search by name filter.
    const QString& Mask() const { return mMask; }

    /// Called on the searching thread just before each folder is read, with the folder's path; the search
    /// goes on when it returns. For progress displays, and for holding a search at a known point.
    using TFolderHook = std::function<void(const std::filesystem::path& folder)>;
    void SetFolderHook(TFolderHook hook) { mFolderHook = std::move(hook); }

    /// Whether symbolic links to folders found below the root are entered (the default). Without, the
    /// search stays in the root's own tree, as `find` does without -L; the root itself is always entered.
    void SetFollowFolderLinks(bool follow) { mFollowFolderLinks = follow; }

    /// The path-wildcard rule: case-insensitive, '*' any run of characters (separators included), '?' one
    /// character, matched against the whole text.
    static bool MatchesMask(const QString& text, const QString& mask);

private:
    void run(const std::filesystem::path& rootFolder, bool recursive);
    void ScanFolder(const std::filesystem::path& folder, const QString& folderText);
    bool matches(const QString& folderText, const std::filesystem::path& name) const;
    void Append(const std::filesystem::path& path);

    std::vector<std::filesystem::path> mFoundFiles;
    std::atomic<int> mFoundCount = 0;
    std::size_t mFoundCapacity = 0;
    std::filesystem::path mRootFolder;
    QString mMask;
    TNameFilter mNameFilter; ///< in place of the mask when set
    bool mRecursive = false;
    std::atomic<int> mBusy = 0;
    std::atomic<int> mStopRequested = 0;
    TFolderHook mFolderHook;
    bool mFollowFolderLinks = true;
    std::vector<TFileIdentity> mFoldersOnPath; ///< the folders from the root down to the one being read
};
