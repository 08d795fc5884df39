// SPDX-License-Identifier: MIT
#include "lumora/imaging/PictureMemoryCache.h"

namespace {

// What a kept picture costs beyond its pixels and key: its list node, its index entry, its QImage.
constexpr std::size_t kItemOverhead = 160;

} // namespace

// mBytes starts at zero. With a capacity of 0 nothing is ever kept, because every item costs at
// least kItemOverhead bytes.
TPictureMemoryCache::TPictureMemoryCache(std::size_t capacity) : mCapacity(capacity) {}

bool TPictureMemoryCache::Find(const std::string& key, QImage* picture) {
    const std::lock_guard lock(mMutex);
    const auto found = mIndex.find(key);
    if (found == mIndex.end()) {
        return false;
    }
    // splice relinks the node to the front without copying it. The iterator stored in mIndex
    // therefore stays valid, and the entry becomes the last to be evicted.
    mItems.splice(mItems.begin(), mItems, found->second);
    *picture = found->second->Picture;
    return true;
}

void TPictureMemoryCache::Keep(const std::string& key, const QImage& picture) {
    // The key counts twice, once in the item and once as the index's key. Example: a 100×100
    // ARGB32 picture (40000 bytes) under a 20-character key costs 40000 + 40 + 160 = 40200.
    const std::size_t bytes =
        static_cast<std::size_t>(picture.sizeInBytes()) + 2 * key.size() + kItemOverhead;
    const std::lock_guard lock(mMutex);
    // The old entry goes first, so it is gone even when the new picture proves too large to keep.
    if (const auto found = mIndex.find(key); found != mIndex.end()) {
        remove(found->second);
    }
    if (bytes > mCapacity) {
        return;
    }
    // Evicts from the back, the least recently used. The loop ends because bytes <= mCapacity is
    // already known, so an empty list always fits.
    while (mBytes + bytes > mCapacity) {
        remove(std::prev(mItems.end()));
    }
    mItems.push_front(TItem{key, picture, bytes});
    mIndex.emplace(key, mItems.begin());
    mBytes += bytes;
}

std::size_t TPictureMemoryCache::Bytes() const {
    const std::lock_guard lock(mMutex);
    return mBytes;
}

void TPictureMemoryCache::Forget(const std::string& key) {
    const std::lock_guard lock(mMutex);
    if (const auto found = mIndex.find(key); found != mIndex.end()) {
        remove(found->second);
    }
}

// The index entry is erased before the node, because item->Key lives in the node.
void TPictureMemoryCache::remove(TList::iterator item) {
    mBytes -= item->Bytes;
    mIndex.erase(item->Key);
    mItems.erase(item);
}
