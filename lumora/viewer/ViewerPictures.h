// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/PictureMemoryCache.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

/// Notes in `picture` the size of the whole upright photo it was decoded from.
void SetPhotoSize(QImage* picture, QSize size);
/// The size of the whole upright photo `picture` shows; its own size when it carries no note.
QSize PhotoSizeOf(const QImage& picture);

/// The photo viewer's pictures: photos decoded upright off the window thread, just large enough for the
/// window (DCT scaling) and then fitted to it, kept in a memory cache of fixed size. The photo to show goes
/// first; the ones decoded ahead wait behind it, and a new wish for ahead-decoding replaces the old one
/// that has not started yet. Everything but the decoding happens on the thread that owns this object.
class TViewerPictures final : public QObject {
    Q_OBJECT
public:
    /// Keeps at most `cacheBytes` of pictures; decodes on up to `threads` worker threads.
    TViewerPictures(std::size_t cacheBytes, int threads, QObject* parent = nullptr);
    /// Waits for the decodes still running; their results are dropped.
    ~TViewerPictures() override;

    /// The size pictures are fitted into (the window's picture area). A photo smaller than it keeps its
    /// size.
    void SetBox(QSize box);
    QSize Box() const { return mBox; }

    /// Asks for `file` (its real path) to be shown. True with the fitted `picture` when it is ready; an
    /// empty `picture` and an `error` when it failed before. Otherwise false: it is decoded before
    /// anything else and Ready follows.
    bool Show(const std::filesystem::path& file, QImage* picture, QString* error);
    /// Asks for `file` at full size (zoomed to 100 % or more); as Show, one full-size picture is kept.
    bool ShowFullSize(const std::filesystem::path& file, QImage* picture, QString* error);
    /// Decodes `files` ahead, in this order, behind the wanted picture; replaces ahead-decoding that has
    /// not started yet.
    void Prefetch(const std::vector<std::filesystem::path>& files);
    /// Drops what is kept of `file`: it changed on disk (turned).
    void Forget(const std::filesystem::path& file);

    /// Lets go of every picture kept (the window closed); decodes still running end unseen.
    void Clear();

    /// True when nothing is decoding or waiting.
    bool Idle() const { return mRunning == 0 && mQueue.empty(); }
    /// Bytes of pictures kept now.
    std::size_t CachedBytes() const {
        return mCache->Bytes() + static_cast<std::size_t>(mFull.sizeInBytes());
    }

signals:
    /// A decode ended: `picture` (carrying its photo's size, PhotoSizeOf) fitted (or at full size with
    /// `fullSize`), or empty with the German `error`.
    void Ready(const std::filesystem::path& file, const QImage& picture, const QString& error, bool fullSize);
    /// Nothing decodes or waits any more.
    void BecameIdle();

private:
    struct TJob {
        std::filesystem::path File;
        std::string Key;
        QSize Box;   ///< empty: full size
        bool Wanted; ///< to be shown; false: decoded ahead
    };
    struct TResult {
        TJob Job;
        QImage Picture;
        QString Error;
    };

    /// The cache key of `file` for `box`: path, box, the file's size and time of change, so that a photo
    /// replaced on disk is decoded again, and the file's generation (see Forget).
    std::string keyOf(const std::filesystem::path& file, QSize box) const;
    bool lookUp(const std::string& key, QImage* picture, QString* error);
    void enqueue(TJob job);
    void startJobs();
    void finished(const TResult& result);
    bool inFlight(const std::string& key) const;

    QSize mBox{1, 1};
    const std::size_t mCacheBytes;
    std::unique_ptr<TPictureMemoryCache> mCache;
    QHash<QString, QString> mErrors;                   ///< key -> why it could not be decoded
    std::unordered_map<std::string, int> mGenerations; ///< real path -> times it was forgotten
    std::string mFullKey;
    QImage mFull;
    std::deque<TJob> mQueue;
    std::vector<std::string> mRunningKeys;
    int mRunning = 0;
    int mThreads;
    QThreadPool mPool;
};
