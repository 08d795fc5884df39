// SPDX-License-Identifier: MIT
#include "lumora/viewer/ViewerPictures.h"

#include "lumora/imaging/PhotoPicture.h"

#include <algorithm>
#include <chrono>

namespace fs = std::filesystem;

namespace {

const QString kPhotoSizeKey = QStringLiteral("lumora-photo-size");

/// The size to decode a photo of `upright` size at for `box`: the smallest of its halvings (1/2, 1/4, 1/8)
/// that still has the pixels of the photo fitted into the box. The scales between them (3/8, 5/8, ...)
/// decode without the SIMD paths of libjpeg-turbo and take longer than the next larger halving; an empty
/// box gives the full size.
QSize decodeSize(QSize upright, QSize box) {
    if (box.isEmpty() || upright.isEmpty()) {
        return {};
    }
    const QSize fitted = upright.scaled(box, Qt::KeepAspectRatio).boundedTo(upright);
    int denominator = 1;
    while (denominator < 8 && upright.width() / (denominator * 2) >= fitted.width() &&
           upright.height() / (denominator * 2) >= fitted.height()) {
        denominator *= 2;
    }
    return {(upright.width() + denominator - 1) / denominator,
            (upright.height() + denominator - 1) / denominator};
}

/// `file` decoded upright and fitted into `box` (at full size for an empty box), in the format the window
/// draws fastest.
bool loadPicture(const fs::path& file, QSize box, QImage* picture, QString* error) {
    TPhotoPicture photo;
    QImage decoded;
    if (!photo.Read(file, error) ||
        !photo.DecodeUpright(decodeSize(photo.Facts().Upright(), box), &decoded, error)) {
        return false;
    }
    decoded.convertTo(QImage::Format_RGB32);
    if (!box.isEmpty()) {
        const QSize fitted = decoded.size().scaled(box, Qt::KeepAspectRatio).boundedTo(decoded.size());
        if (fitted != decoded.size() && !fitted.isEmpty()) {
            decoded = decoded.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    *picture = std::move(decoded);
    SetPhotoSize(picture, photo.Facts().Upright());
    return true;
}

} // namespace

void SetPhotoSize(QImage* picture, QSize size) {
    picture->setText(kPhotoSizeKey, QStringLiteral("%1x%2").arg(size.width()).arg(size.height()));
}

QSize PhotoSizeOf(const QImage& picture) {
    const QStringList sides = picture.text(kPhotoSizeKey).split(QLatin1Char('x'));
    if (sides.size() != 2) {
        return picture.size();
    }
    const QSize size(sides[0].toInt(), sides[1].toInt());
    return size.isEmpty() ? picture.size() : size;
}

TViewerPictures::TViewerPictures(std::size_t cacheBytes, int threads, QObject* parent)
    : QObject(parent), mCacheBytes(cacheBytes), mCache(std::make_unique<TPictureMemoryCache>(cacheBytes)),
      mThreads(std::max(1, threads)) {
    mPool.setMaxThreadCount(mThreads);
}

TViewerPictures::~TViewerPictures() {
    // A running decode posts its result to this object; the post happens before the object goes, which
    // then discards it with its other pending events.
    mQueue.clear();
    mPool.waitForDone();
}

void TViewerPictures::SetBox(QSize box) {
    mBox = box.expandedTo(QSize(1, 1));
}

std::string TViewerPictures::keyOf(const fs::path& file, QSize box) const {
    std::error_code code;
    const auto size = fs::file_size(file, code);
    const auto written = fs::last_write_time(file, code);
    std::string key = file.native();
    key += '\n' + std::to_string(box.width()) + 'x' + std::to_string(box.height());
    key += '\n' + std::to_string(code ? 0 : size);
    key += '\n' + std::to_string(code ? 0 : written.time_since_epoch().count());
    const auto generation = mGenerations.find(file.native());
    key += '\n' + std::to_string(generation == mGenerations.end() ? 0 : generation->second);
    return key;
}

bool TViewerPictures::lookUp(const std::string& key, QImage* picture, QString* error) {
    const auto failure = mErrors.constFind(QString::fromStdString(key));
    if (failure != mErrors.cend()) {
        *picture = QImage();
        *error = failure.value();
        return true;
    }
    if (key == mFullKey && !mFull.isNull()) {
        *picture = mFull;
        return true;
    }
    return mCache->Find(key, picture);
}

bool TViewerPictures::Show(const fs::path& file, QImage* picture, QString* error) {
    std::string key = keyOf(file, mBox);
    if (lookUp(key, picture, error)) {
        return true;
    }
    // Pictures wanted before (keys held down) are not wanted any more.
    std::erase_if(mQueue, [](const TJob& job) { return !job.Box.isEmpty(); });
    enqueue({file, std::move(key), mBox, true});
    return false;
}

bool TViewerPictures::ShowFullSize(const fs::path& file, QImage* picture, QString* error) {
    std::string key = keyOf(file, QSize());
    if (lookUp(key, picture, error)) {
        return true;
    }
    std::erase_if(mQueue, [](const TJob& job) { return job.Box.isEmpty(); });
    enqueue({file, std::move(key), QSize(), true});
    return false;
}

void TViewerPictures::Prefetch(const std::vector<fs::path>& files) {
    std::erase_if(mQueue, [](const TJob& job) { return !job.Wanted; });
    for (const fs::path& file : files) {
        std::string key = keyOf(file, mBox);
        QImage ignored;
        if (!mErrors.contains(QString::fromStdString(key)) && !mCache->Find(key, &ignored)) {
            enqueue({file, std::move(key), mBox, false});
        }
    }
}

void TViewerPictures::Clear() {
    mQueue.clear();
    mCache = std::make_unique<TPictureMemoryCache>(mCacheBytes);
    mErrors.clear();
    mFullKey.clear();
    mFull = QImage();
}

void TViewerPictures::Forget(const fs::path& file) {
    // A turn keeps the file's time of change and may keep its size; a new generation gives the file new
    // keys, and what was kept under the old ones ages out of the cache.
    ++mGenerations[file.native()];
    if (mFullKey.starts_with(file.native() + '\n')) {
        mFullKey.clear();
        mFull = QImage();
    }
}

bool TViewerPictures::inFlight(const std::string& key) const {
    return std::find(mRunningKeys.begin(), mRunningKeys.end(), key) != mRunningKeys.end();
}

void TViewerPictures::enqueue(TJob job) {
    std::erase_if(mQueue, [&job](const TJob& waiting) { return waiting.Key == job.Key; });
    if (inFlight(job.Key)) {
        return;
    }
    if (job.Wanted) {
        // Before the decodes ahead, behind the other wanted picture (fitted or full size).
        const auto firstAhead =
            std::find_if(mQueue.begin(), mQueue.end(), [](const TJob& waiting) { return !waiting.Wanted; });
        mQueue.insert(firstAhead, std::move(job));
    } else {
        mQueue.push_back(std::move(job));
    }
    startJobs();
}

void TViewerPictures::startJobs() {
    while (mRunning < mThreads && !mQueue.empty()) {
        TJob job = std::move(mQueue.front());
        mQueue.pop_front();
        mRunningKeys.push_back(job.Key);
        ++mRunning;
        mPool.start([this, job] {
            TResult result{job, {}, {}};
            if (!loadPicture(job.File, job.Box, &result.Picture, &result.Error)) {
                result.Picture = QImage();
            }
            QMetaObject::invokeMethod(
                this, [this, result] { finished(result); }, Qt::QueuedConnection);
        });
    }
}

void TViewerPictures::finished(const TResult& result) {
    --mRunning;
    std::erase(mRunningKeys, result.Job.Key);
    const bool fullSize = result.Job.Box.isEmpty();
    if (result.Picture.isNull()) {
        mErrors.insert(QString::fromStdString(result.Job.Key), result.Error);
    } else if (fullSize) {
        mFullKey = result.Job.Key;
        mFull = result.Picture;
    } else {
        mCache->Keep(result.Job.Key, result.Picture);
    }
    startJobs();
    emit Ready(result.Job.File, result.Picture, result.Error, fullSize);
    if (Idle()) {
        emit BecameIdle();
    }
}
