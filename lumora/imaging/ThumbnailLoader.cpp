// SPDX-License-Identifier: MIT
#include "lumora/imaging/ThumbnailLoader.h"

#include "support/NativePath.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// Waiting requests beyond the rows of a tall window are not kept; the next look at the screen asks again.
constexpr std::size_t kWaitingBound = 512;

// The provider's own cache gets capacity 0, so its Keep stores nothing. Only mMemory holds
// thumbnails, under keys without the file's time and size.
TThumbnailSettings withoutOwnMemory(TThumbnailSettings settings) {
    settings.MemoryBytes = 0;
    return settings;
}

} // namespace

// Example: size 128 and /photos/a.jpg give "128 /photos/a.jpg", so each size of one file has its
// own key.
std::string ThumbnailKey(const fs::path& file, int size) {
    return std::to_string(size) + ' ' + file.native();
}

TThumbnailLoader::TThumbnailLoader(TThumbnailSettings settings, int workers, QObject* parent)
    : QObject(parent), mProvider(withoutOwnMemory(settings)),
      mMemory(std::make_unique<TPictureMemoryCache>(settings.MemoryBytes)), mQueue(kWaitingBound) {
    // At least one worker, so a zero or negative count still makes thumbnails.
    const int count = std::max(1, workers);
    mWorkers.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Workers start at once and use mQueue, mProvider and the lock. All of these are declared
        // before mWorkers, so they are already built.
        mWorkers.emplace_back([this] { work(); });
    }
}

TThumbnailLoader::~TThumbnailLoader() {
    {
        const std::lock_guard lock(mMutex);
        // Set under the lock, so a worker between its check and its wait cannot miss the
        // notification.
        mStopping = true;
        mQueue.Clear();
    }
    mWake.notify_all();
    // Calls the workers queued before they stopped die with this object's pending events.
    for (std::thread& worker : mWorkers) {
        // join blocks until each worker has finished the thumbnail it was making, if any.
        worker.join();
    }
}

TThumbnailLoader::TState TThumbnailLoader::Lookup(const fs::path& file, int size, QImage* thumbnail) {
    const std::string key = ThumbnailKey(file, size);
    // Broken is checked before memory, so Show never asks again for a failed file until Reset or
    // Forget clears it.
    if (mBroken.contains(key)) {
        return TState::Broken;
    }
    // Find also marks the entry as used last, so rows being drawn are evicted last.
    return mMemory->Find(key, thumbnail) ? TState::Ready : TState::Missing;
}

void TThumbnailLoader::Forget(const fs::path& file) {
    // Goes through every size ever passed to Show, because keys contain the size and the memory
    // cannot be searched by file.
    for (const int size : mSizes) {
        const std::string key = ThumbnailKey(file, size);
        mMemory->Forget(key);
        mBroken.erase(key);
    }
    mProvider.SharedCache().Forget(file);
}

void TThumbnailLoader::Show(const std::vector<fs::path>& files, int size) {
    mSizes.insert(size);
    std::vector<TThumbnailRequest> wanted;
    wanted.reserve(files.size());
    QImage unused;
    for (const fs::path& file : files) {
        // Ready and Broken rows are left out. The files keep their order, so the queue gets them
        // top to bottom.
        if (Lookup(file, size, &unused) == TState::Missing) {
            wanted.push_back({ThumbnailKey(file, size), file, size});
        }
    }
    {
        const std::lock_guard lock(mMutex);
        mQueue.Show(wanted);
    }
    mWake.notify_all();
}

void TThumbnailLoader::Reset() {
    {
        const std::lock_guard lock(mMutex);
        ++mGeneration;
        mQueue.Clear();
    }
    mBroken.clear();
    // A new cache of the same capacity drops every thumbnail at once.
    mMemory = std::make_unique<TPictureMemoryCache>(mMemory->Capacity());
}

void TThumbnailLoader::SetMemoryBound(std::size_t bytes) {
    if (bytes != mMemory->Capacity()) {
        // An unchanged bound keeps the thumbnails in memory; any other bound forgets them all.
        mMemory = std::make_unique<TPictureMemoryCache>(bytes);
    }
}

void TThumbnailLoader::work() {
    for (;;) {
        std::optional<TThumbnailRequest> request;
        unsigned generation = 0;
        {
            std::unique_lock lock(mMutex);
            // The predicate covers spurious wakeups, and stopping wins over waiting work.
            mWake.wait(lock, [this] { return mStopping || mQueue.Waiting() > 0; });
            if (mStopping) {
                return;
            }
            request = mQueue.Take();
            // The generation is read together with the request, so a Reset during the making marks
            // the result stale.
            generation = mGeneration;
        }
        QImage thumbnail;
        QString error;
        // Made outside the lock, so other workers and the window's thread carry on meanwhile.
        const bool made = mProvider.Thumbnail(request->File, request->Size, &thumbnail, &error);
        // The results are captured by value into a queued call, so deliver runs on the loader's
        // thread, the only one that uses mMemory and mBroken.
        QMetaObject::invokeMethod(
            this,
            [this, generation, request = *request, thumbnail, made, error] {
                deliver(generation, request, thumbnail, made, error);
            },
            Qt::QueuedConnection);
    }
}

void TThumbnailLoader::deliver(unsigned generation, const TThumbnailRequest& request, const QImage& thumbnail,
                               bool made, const QString& error) {
    {
        const std::lock_guard lock(mMutex);
        // A result from before a Reset is dropped without touching the queue, which Reset has
        // already cleared.
        if (generation != mGeneration) {
            return;
        }
        mQueue.Finish(request.Key);
    }
    const QString shown = PathDisplayText(request.File);
    if (!made) {
        // Only this key, and so only this size, is marked broken; other sizes of the file are
        // still tried.
        mBroken.insert(request.Key);
        emit ThumbnailFailed(shown, error);
        return;
    }
    mMemory->Keep(request.Key, thumbnail);
    emit ThumbnailReady(shown, request.Size);
}
