// SPDX-License-Identifier: MIT
#include "lumora/catalogue/SearchTool.h"

#include "support/NativePath.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The folder with exactly one separator at its end, as every folder of the scan is written.
fs::path withTrailingSeparator(fs::path folder) {
    if (!folder.empty() && !folder.has_filename()) {
        return folder;
    }
    folder += fs::path::preferred_separator;
    return folder;
}

} // namespace

TSearchTool::~TSearchTool() {
    Stop();
}

void TSearchTool::Stop() {
    mStopRequested.exchange(1);
    while (mBusy.load() != 0) {
        // The search may run on another thread or further up this thread's stack (a message handler):
        // keep the window alive instead of blocking it.
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        } else {
            QThread::yieldCurrentThread();
        }
    }
}

void TSearchTool::Search(const QString& rootFolder, const QString& mask, bool recursive) {
    Search(NativePath(rootFolder), mask, recursive);
}

void TSearchTool::Search(const fs::path& rootFolder, const QString& mask, bool recursive) {
    Stop();
    mMask = mask;
    mNameFilter = nullptr;
    run(rootFolder, recursive);
}

void TSearchTool::Search(const fs::path& rootFolder, TNameFilter filter, bool recursive) {
    Stop();
    mMask.clear();
    mNameFilter = std::move(filter);
    run(rootFolder, recursive);
}

void TSearchTool::run(const fs::path& rootFolder, bool recursive) {
    mRecursive = recursive;
    mRootFolder = rootFolder;
    // Cleared before Busy is set: a Stop() from another thread that sees Busy must find its request
    // still standing, or it would wait for the whole search.
    mStopRequested.exchange(0);
    mBusy.exchange(1);
    mFoundFiles.clear();
    mFoundCapacity = 100;
    mFoundFiles.reserve(mFoundCapacity);
    mFoundCount.exchange(0);
    mFoldersOnPath.clear();

    if (!rootFolder.empty()) {
        const fs::path root = withTrailingSeparator(rootFolder);
        std::error_code error;
        if (fs::is_directory(root, error)) {
            ScanFolder(root, PathDisplayText(root));
        }
    }

    mFoundFiles.shrink_to_fit();
    mFoldersOnPath.clear();
    mStopRequested.exchange(0);
    mBusy.exchange(0);
}

void TSearchTool::ScanFolder(const fs::path& folder, const QString& folderText) {
    if (mFolderHook) {
        mFolderHook(folder);
    }
    if (mStopRequested.load() != 0) {
        return;
    }
    // A folder already on the way down is a loop (a link back up the tree): entering it again would
    // never end. Anything else is entered, linked or not.
    const std::optional<TFileIdentity> identity = FileIdentityOf(folder);
    if (!identity ||
        std::find(mFoldersOnPath.begin(), mFoldersOnPath.end(), *identity) != mFoldersOnPath.end()) {
        return;
    }
    mFoldersOnPath.push_back(*identity);

    // The iterator gives the file system's own order; hidden and system entries are not excluded.
    std::error_code error;
    fs::directory_iterator entries(folder, fs::directory_options::none, error);
    for (const fs::directory_iterator end; !error && entries != end && mStopRequested.load() == 0;
         entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const fs::path name = entry.path().filename();
        const fs::path path = folder / name;
        std::error_code typeError;
        // is_directory follows a link, so a linked folder counts as a folder.
        if (entry.is_directory(typeError)) {
            if (mRecursive && (mFollowFolderLinks || !entry.is_symlink(typeError))) {
                const fs::path subfolder = withTrailingSeparator(path);
                ScanFolder(subfolder,
                           folderText + PathDisplayText(name) + QChar(fs::path::preferred_separator));
            }
        } else if (matches(folderText, name)) {
            Append(path);
        }
    }
    mFoldersOnPath.pop_back();
}

bool TSearchTool::matches(const QString& folderText, const fs::path& name) const {
    return mNameFilter ? mNameFilter(name) : MatchesMask(folderText + PathDisplayText(name), mMask);
}

void TSearchTool::Append(const fs::path& path) {
    if (mFoundFiles.size() == mFoundCapacity) {
        mFoundCapacity *= 2;
        mFoundFiles.reserve(mFoundCapacity);
    }
    mFoundFiles.push_back(path);
    mFoundCount.fetch_add(1);
}

bool TSearchTool::MatchesMask(const QString& text, const QString& mask) {
    const auto same = [](QChar a, QChar b) {
        return a == b || a.toCaseFolded() == b.toCaseFolded();
    };
    qsizetype t = 0;
    qsizetype m = 0;
    qsizetype starMask = -1; // position after the last '*' met
    qsizetype starText = 0;  // text position that '*' currently swallows up to
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = ++m;
            starText = t;
        } else if (m < mask.size() && (mask[m] == QLatin1Char('?') || same(mask[m], text[t]))) {
            ++m;
            ++t;
        } else if (starMask >= 0) {
            // Let the last '*' swallow one more character and retry from there.
            m = starMask;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == QLatin1Char('*')) {
        ++m;
    }
    return m == mask.size();
}
