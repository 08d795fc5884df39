// SPDX-License-Identifier: MIT
#include "lumora/catalogue/SearchTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QThread>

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
    Stop();
    mRecursive = recursive;
    mMask = mask;
    mRootFolder = rootFolder;
    // Cleared before Busy is set: a Stop() from another thread that sees Busy must find its request
    // still standing, or it would wait for the whole search.
    mStopRequested.exchange(0);
    mBusy.exchange(1);
    mFoundFiles.clear();
    mFoundCapacity = 100;
    mFoundFiles.reserve(mFoundCapacity);
    mFoundCount.exchange(0);

    if (!rootFolder.isEmpty()) {
        QString root = rootFolder;
        if (!root.endsWith(QLatin1Char('/')) && !root.endsWith(QDir::separator())) {
            root += QDir::separator();
        }
        const QFileInfo info(root);
        if (info.isDir()) {
            ScanFolder(root);
        }
    }

    mFoundFiles.squeeze();
    mStopRequested.exchange(0);
    mBusy.exchange(0);
}

void TSearchTool::ScanFolder(const QString& folder) {
    if (mFolderHook) {
        mFolderHook(folder);
    }
    if (mStopRequested.load() != 0) {
        return;
    }
    // Unsorted iteration gives the file system's own order. Hidden and system entries are not excluded.
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext() && mStopRequested.load() == 0) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        const QString path = folder + info.fileName();
        // A linked folder is not descended into: a link back up the tree would never end.
        if (info.isDir() && !info.isSymLink()) {
            if (mRecursive) {
                ScanFolder(path + QDir::separator());
            }
        } else if (!info.isDir() && MatchesMask(path, mMask)) {
            Append(path);
        }
    }
}

void TSearchTool::Append(const QString& path) {
    if (mFoundCount.load() == mFoundCapacity) {
        mFoundCapacity *= 2;
        mFoundFiles.reserve(mFoundCapacity);
    }
    mFoundFiles.append(path);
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
