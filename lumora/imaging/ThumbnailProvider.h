// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/imaging/PictureMemoryCache.h"
#include "lumora/imaging/ThumbnailCache.h"

#include <QImage>
#include <QString>
#include <cstddef>
#include <filesystem>

/// Where a thumbnail came from.
enum class TThumbnailOrigin {
    Memory,  ///< the provider's memory cache
    Exif,    ///< the thumbnail the camera stored in the photo's EXIF data
    Cache,   ///< the thumbnail cache desktop programs share
    Decoded, ///< the photo itself, decoded at a reduced scale
};

/// The sources a provider may use, as bits; all of them unless a benchmark or test says otherwise.
enum TThumbnailSources : unsigned {
    thumbFromExif = 1,
    thumbFromCache = 2,
    thumbFromPhoto = 4,
    thumbFromAll = 7,
};

struct TThumbnailSettings {
    std::filesystem::path CacheRoot = TThumbnailCache::UserRoot(); ///< the shared cache's folder
    std::size_t MemoryBytes = 64 * 1024 * 1024;                    ///< bound of the memory cache
    unsigned Sources = thumbFromAll;
    bool StoreDecoded = true; ///< thumbnails decoded from a photo go into the shared cache
};

/// Thumbnails of JPEG photos, upright, from the fastest source that has one large enough: the EXIF
/// thumbnail, else the shared thumbnail cache, else the photo decoded at a reduced scale (and that result
/// stored in the shared cache for the next time and for other programs). The last ones made are kept in
/// memory within a fixed number of bytes; a photo changed on disk (another modification time or size)
/// gets a new one. Any thread may ask, several at once (the list asks from a pool of workers).
class TThumbnailProvider {
public:
    explicit TThumbnailProvider(TThumbnailSettings settings = {});

    /// The thumbnail of the photo `file` (its real path) whose long side is `size` pixels (64 and 128 for
    /// the list; up to 256), or the photo's own size where it is smaller. False with a German `error` when
    /// the file cannot be read or is no JPEG photo. `origin`, when given, says where it came from.
    bool Thumbnail(const std::filesystem::path& file, int size, QImage* thumbnail, QString* error,
                   TThumbnailOrigin* origin = nullptr);

    /// Bytes the memory cache holds now.
    [[nodiscard]] std::size_t MemoryBytes() const { return mMemory.Bytes(); }
    [[nodiscard]] const TThumbnailCache& SharedCache() const { return mShared; }

private:
    bool make(const std::filesystem::path& file, const TThumbnailStamp& stamp, int size, QImage* thumbnail,
              TThumbnailOrigin* origin, QString* error) const;

    const TThumbnailSettings mSettings;
    const TThumbnailCache mShared;
    TPictureMemoryCache mMemory;
};
