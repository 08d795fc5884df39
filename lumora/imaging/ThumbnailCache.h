// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

/// What identifies the version of a file the cache's entries were made from.
struct TThumbnailStamp {
    std::int64_t MTime = 0; ///< modification time, whole seconds since 1970
    std::int64_t Size = 0;  ///< bytes
};

/// The sizes of the shared cache: the long side of its thumbnails.
enum class TThumbnailFolder { Normal, Large };

/// The long side of the thumbnails in `folder` (128 or 256 pixels).
int ThumbnailFolderSize(TThumbnailFolder folder);

/// The URI of a file as the shared cache names it: "file://" and the absolute path, whose bytes are
/// percent-encoded except letters, digits and "-._~!$&'()*+,=:@/" (as the desktops' own libraries write
/// it, so that file managers and this program find each other's thumbnails).
std::string ThumbnailFileUri(const std::filesystem::path& file);

/// The thumbnail cache that desktop programs share (below $XDG_CACHE_HOME, else ~/.cache, the folder
/// "thumbnails" with "normal" and "large"): one PNG per file, named by the MD5 of its URI, which says in
/// text chunks which file and which version of it it shows. Thumbnails show the picture upright.
/// The object holds no state beyond its folder; any thread may use it.
class TThumbnailCache {
public:
    /// A cache in `root` (the folder that holds "normal" and "large").
    explicit TThumbnailCache(std::filesystem::path root);
    /// The user's cache: $XDG_CACHE_HOME/thumbnails when that is an absolute path, else ~/.cache/thumbnails.
    static std::filesystem::path UserRoot();

    [[nodiscard]] const std::filesystem::path& Root() const { return mRoot; }
    /// Where the thumbnail of `file` in `folder` lies.
    [[nodiscard]] std::filesystem::path ThumbnailPath(const std::filesystem::path& file,
                                                      TThumbnailFolder folder) const;
    /// Removes the thumbnails of `file` from every folder: its picture changed while its modification time
    /// stayed (a lossless turn keeps it), so the time no longer tells that they are out of date.
    void Forget(const std::filesystem::path& file) const;
    /// True when `file` lies inside the cache (such files get no thumbnails of their own).
    [[nodiscard]] bool Holds(const std::filesystem::path& file) const;

    /// A thumbnail of `file` whose long side is at least `longSide` (or that shows the picture at its full
    /// size), from the smallest folder that can hold one: valid only when its URI and modification time
    /// (and its file size, where it names one) match `file` and `stamp`. False when there is none.
    bool Find(const std::filesystem::path& file, const TThumbnailStamp& stamp, int longSide,
              QImage* thumbnail) const;

    /// Writes `thumbnail` (upright, its long side at most the folder's size) of `file` (a photo of
    /// `original` pixels, upright, of the media type `mimeType`; an empty type leaves that optional key
    /// out) into `folder`, through the safe writer: the folders are created readable only by their owner
    /// (0700), the file too (0600). Nothing is written for a file inside the cache. False with a German
    /// `error` when writing failed.
    bool Store(const std::filesystem::path& file, const TThumbnailStamp& stamp, const QImage& thumbnail,
               QSize original, std::string_view mimeType, TThumbnailFolder folder, QString* error) const;

private:
    std::filesystem::path mRoot;
};
