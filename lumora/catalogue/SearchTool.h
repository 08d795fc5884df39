// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

/// Collects the full paths of all files below a root folder whose full path matches a wildcard mask, in the
/// file system's own order, depth first. Reports no errors: what cannot be read contributes nothing.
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
    void Search(const QString& rootFolder, const QString& mask, bool recursive);
    /// Asks a running search to end early and waits for it, handling pending events meanwhile.
    void Stop();

    /// Number of files found; safe to read while a search runs on another thread.
    int FoundCount() const { return mFoundCount.load(); }
    /// The i-th path found, 0 <= i < FoundCount(), once the search has ended.
    const QString& FoundFile(int i) const { return mFoundFiles.at(i); }
    /// All paths found, in the order found.
    const QStringList& FoundFiles() const { return mFoundFiles; }

    bool Busy() const { return mBusy.load() != 0; }
    bool StopRequested() const { return mStopRequested.load() != 0; }
    bool Recursive() const { return mRecursive; }
    const QString& RootFolder() const { return mRootFolder; }
    const QString& Mask() const { return mMask; }

    /// Called on the searching thread just before each folder is read, with the folder's path; the search
    /// goes on when it returns. For progress displays, and for holding a search at a known point.
    using TFolderHook = std::function<void(const QString& folder)>;
    void SetFolderHook(TFolderHook hook) { mFolderHook = std::move(hook); }

    /// The path-wildcard rule: case-insensitive, '*' any run of characters (separators included), '?' one
    /// character, matched against the whole text.
    static bool MatchesMask(const QString& text, const QString& mask);

private:
    void ScanFolder(const QString& folder);
    void Append(const QString& path);

    QStringList mFoundFiles;
    std::atomic<int> mFoundCount = 0;
    int mFoundCapacity = 0;
    QString mRootFolder;
    QString mMask;
    bool mRecursive = false;
    std::atomic<int> mBusy = 0;
    std::atomic<int> mStopRequested = 0;
    TFolderHook mFolderHook;
};
