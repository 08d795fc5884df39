// SPDX-License-Identifier: MIT
#include "lumora/imaging/ThumbnailProvider.h"

#include "lumora/imaging/ExifThumbnail.h"
#include "lumora/imaging/PhotoPicture.h"
#include "lumora/imaging/UprightDecoder.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/metadata/FileAccess.h"
#include "lumora/metadata/ImageFormat.h"
#include "support/ErrorReport.h"
#include "support/NativePath.h"
#include "support/SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace fs = std::filesystem;

namespace {

// The segments before the picture data: the Exif segment (at most 64 KiB) and what cameras put beside it.
constexpr std::size_t kHeadBytes = 256 * 1024;
constexpr int kLargestSize = 256;

/// `picture` scaled down to fit a square of `size` pixels, smoothly; never enlarged.
QImage fittedThumbnail(const QImage& picture, int size) {
    if (std::max(picture.width(), picture.height()) <= size) {
        return picture;
    }
    return picture.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

std::string memoryKey(const fs::path& file, int size, const TFileFacts& facts) {
    return file.native() + '\0' + std::to_string(size) + ' ' +
           std::to_string(facts.LastWrite.time_since_epoch().count()) + ' ' + std::to_string(facts.Size);
}

TThumbnailFolder folderFor(int size) {
    return size <= ThumbnailFolderSize(TThumbnailFolder::Normal) ? TThumbnailFolder::Normal
                                                                 : TThumbnailFolder::Large;
}

} // namespace

TThumbnailProvider::TThumbnailProvider(TThumbnailSettings settings)
    : mSettings(std::move(settings)), mShared(mSettings.CacheRoot), mMemory(mSettings.MemoryBytes) {}

bool TThumbnailProvider::Thumbnail(const fs::path& file, int size, QImage* thumbnail, QString* error,
                                   TThumbnailOrigin* origin) {
    const std::optional<TFileFacts> facts = QueryFile(file.native());
    if (!facts || facts->IsDirectory) {
        return ReportFailure(error,
                             QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2.")
                                 .arg(PathDisplayText(file), SystemErrorText(facts ? EISDIR : ENOENT)));
    }
    size = std::clamp(size, 1, kLargestSize);
    const std::string key = memoryKey(file, size, *facts);
    TThumbnailOrigin found = TThumbnailOrigin::Memory;
    if (!mMemory.Find(key, thumbnail)) {
        const TThumbnailStamp stamp{
            std::chrono::duration_cast<std::chrono::seconds>(facts->LastWrite.time_since_epoch()).count(),
            facts->Size};
        if (!make(file, stamp, size, thumbnail, &found, error)) {
            return false;
        }
        mMemory.Keep(key, *thumbnail);
    }
    if (origin != nullptr) {
        *origin = found;
    }
    return true;
}

bool TThumbnailProvider::make(const fs::path& file, const TThumbnailStamp& stamp, int size, QImage* thumbnail,
                              TThumbnailOrigin* origin, QString* error) const {
    std::string bytes;
    bool wholeFile = false;
    bool jpegFile = true;
    if ((mSettings.Sources & thumbFromExif) != 0) {
        if (!ReadFileStart(file, kHeadBytes, &bytes, error)) {
            return false;
        }
        wholeFile = bytes.size() < kHeadBytes;
        // Only a JPEG file carries its thumbnail in its head; a raw file is never read whole.
        jpegFile = ContainerKindOf(std::string_view(bytes).substr(0, kSniffBytes)) == TContainerKind::Jpeg;
        TJpegFacts facts;
        bool known = jpegFile && ReadJpegFacts(bytes, &facts);
        if (jpegFile && !known && !wholeFile) {
            // The segments before the picture data are larger than the head read.
            if (!ReadWholeFile(file, &bytes, error)) {
                return false;
            }
            wholeFile = true;
            known = ReadJpegFacts(bytes, &facts);
        }
        QImage picture;
        if (known && ExifThumbnailPicture(bytes, facts, &picture)) {
            // A photo smaller than the size asked for gets a thumbnail of its own size.
            const int wanted = std::min(size, std::max(facts.Stored.width(), facts.Stored.height()));
            if (std::max(picture.width(), picture.height()) >= wanted) {
                *thumbnail = fittedThumbnail(picture, wanted);
                *origin = TThumbnailOrigin::Exif;
                return true;
            }
        }
    }
    if ((mSettings.Sources & thumbFromCache) != 0) {
        QImage cached;
        if (mShared.Find(file, stamp, size, &cached)) {
            *thumbnail = fittedThumbnail(cached, size);
            *origin = TThumbnailOrigin::Cache;
            return true;
        }
    }
    if ((mSettings.Sources & thumbFromPhoto) == 0) {
        return ReportFailure(
            error,
            QStringLiteral("Für die Datei \"%1\" gibt es kein Vorschaubild.").arg(PathDisplayText(file)));
    }
    TPhotoPicture photo;
    if (jpegFile && wholeFile ? !photo.TakeJpeg(file, std::move(bytes), error) : !photo.Read(file, error)) {
        return false;
    }
    // Decoded at the size of the shared cache's folder, so that the thumbnail stored there serves every
    // size up to it.
    const TThumbnailFolder folder = folderFor(size);
    const int folderSize = ThumbnailFolderSize(folder);
    QImage decoded;
    if (!photo.DecodeUprightToFit(QSize(folderSize, folderSize), &decoded, error)) {
        return false;
    }
    const QImage stored = fittedThumbnail(decoded, folderSize);
    if (mSettings.StoreDecoded) {
        // A cache that cannot be written costs only the next decode; the thumbnail is here all the same.
        // The other formats' media types vary by camera; the key is optional and left out for them.
        const std::string_view mimeType = photo.Kind() == TPictureKind::Jpeg ? "image/jpeg" : "";
        mShared.Store(file, stamp, stored, photo.Facts().Upright(), mimeType, folder, nullptr);
    }
    *thumbnail = fittedThumbnail(stored, size);
    *origin = TThumbnailOrigin::Decoded;
    return true;
}
