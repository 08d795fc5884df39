// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

/// Pictures kept in memory under a key, within a fixed number of bytes: a new picture pushes out those
/// used longest ago. Any thread may use it.
class TPictureMemoryCache {
public:
    /// A cache that holds at most `capacity` bytes of pixels and keys.
    explicit TPictureMemoryCache(std::size_t capacity);

    /// The picture kept under `key`, now the one used last; false when there is none.
    bool Find(const std::string& key, QImage* picture);
    /// Keeps `picture` under `key` (replacing what was kept there). A picture larger than the whole
    /// capacity is not kept.
    void Keep(const std::string& key, const QImage& picture);
    /// Lets go of the picture kept under `key`, if any.
    void Forget(const std::string& key);

    /// Bytes held now.
    [[nodiscard]] std::size_t Bytes() const;
    [[nodiscard]] std::size_t Capacity() const { return mCapacity; }

private:
    struct TItem {
        std::string Key;
        QImage Picture;
        std::size_t Bytes;
    };
    using TList = std::list<TItem>;

    void remove(TList::iterator item);

    const std::size_t mCapacity;
    mutable std::mutex mMutex;
    TList mItems; ///< the one used last first
    std::unordered_map<std::string, TList::iterator> mIndex;
    std::size_t mBytes = 0;
};
