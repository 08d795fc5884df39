// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/PictureMemoryCache.h"
#include "lumora/imaging/ThumbnailProvider.h"
#include "lumora/imaging/ThumbnailQueue.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

/// Makes the list's thumbnails on worker threads, the rows on screen first (TThumbnailQueue), and keeps
/// the finished ones in memory within a fixed number of bytes. A photo that cannot be made into a
/// thumbnail is remembered as broken and not tried again until the list is read anew (Reset). Used
/// from the thread it lives on (the window's); the workers only report back through queued calls, and
/// what they report after a Reset is dropped.
class TThumbnailLoader : public QObject {
    Q_OBJECT
public:
    /// What the list has of a row's thumbnail.
    enum class TState {
        Missing, ///< not made yet (asked for or not): a placeholder stands in for it
        Ready,   ///< made
        Broken,  ///< the file could not be read as a photo
    };

    /// `settings` say where the shared cache lies and how many bytes of thumbnails stay in memory;
    /// `workers` threads make them.
    TThumbnailLoader(TThumbnailSettings settings, int workers, QObject* parent = nullptr);
    ~TThumbnailLoader() override;
    TThumbnailLoader(const TThumbnailLoader&) = delete;
    TThumbnailLoader& operator=(const TThumbnailLoader&) = delete;

    /// The thumbnail of `file` (its real path) with the long side `size`, when it is in memory.
    TState Lookup(const std::filesystem::path& file, int size, QImage* thumbnail);
    /// The rows on screen now (their files, top to bottom): those without a thumbnail are made in this
    /// order; what was asked for before and is not among them is dropped unless already begun.
    void Show(const std::vector<std::filesystem::path>& files, int size);
    /// Forgets everything asked for, every thumbnail in memory and every broken file; results of work
    /// begun before arrive no more.
    void Reset();
    /// Forgets the thumbnails of `file` in memory and in the shared cache, and that it was broken: its
    /// picture changed (turned) while its modification time stayed.
    void Forget(const std::filesystem::path& file);
    /// A new bound of the memory (the thumbnails in memory are forgotten).
    void SetMemoryBound(std::size_t bytes);

    /// Bytes the thumbnails in memory hold now.
    [[nodiscard]] std::size_t MemoryBytes() const { return mMemory->Bytes(); }
    [[nodiscard]] std::size_t MemoryBound() const { return mMemory->Capacity(); }

signals:
    /// A thumbnail has arrived in memory.
    void ThumbnailReady(const QString& file, int size);
    /// `file` could not be made into a thumbnail: it is drawn as broken from now on.
    void ThumbnailFailed(const QString& file, const QString& error);

private:
    void work();
    void deliver(unsigned generation, const TThumbnailRequest& request, const QImage& thumbnail, bool made,
                 const QString& error);

    TThumbnailProvider mProvider; ///< keeps nothing in memory of its own: the loader's memory does that
    std::unique_ptr<TPictureMemoryCache> mMemory;
    std::unordered_set<std::string> mBroken;
    std::set<int> mSizes; ///< the sizes asked for, whose thumbnails of a file Forget lets go of

    std::mutex mMutex; ///< guards the queue, the generation and the stop flag
    std::condition_variable mWake;
    TThumbnailQueue mQueue;
    unsigned mGeneration = 0;
    bool mStopping = false;
    std::vector<std::thread> mWorkers;
};

/// The key a thumbnail of `file` with the long side `size` is kept under.
std::string ThumbnailKey(const std::filesystem::path& file, int size);
