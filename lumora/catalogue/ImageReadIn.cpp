// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageReadIn.h"

#include "lumora/catalogue/ExifCells.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/MetadataCache.h"
#include "lumora/catalogue/SearchTool.h"
#include "lumora/metadata/PhotoFileTypes.h"
#include "support/FileIdentity.h"
#include "support/NativePath.h"
#include "support/SystemPlatform.h"
#include "support/eFileTools.h"

#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

/// The "Typ" cell. A JPEG file is a "JPEG-Datei" whatever its content, as the list always showed; other
/// files are named by their content, or by their name when the content tells nothing.
QString typeCellText(const fs::path& path, TImageFormat format, bool paired) {
    const TPhotoFamily family = PhotoFamilyOfName(path.native());
    if (family == TPhotoFamily::Jpeg) {
        return paired ? QStringLiteral("JPEG+RAW") : QStringLiteral("JPEG-Datei");
    }
    if (format != TImageFormat::Unknown && format != TImageFormat::Jpeg) {
        return QString::fromUtf8(FormatTypeName(format));
    }
    switch (family) {
    case TPhotoFamily::Raw:
        return QStringLiteral("RAW-Datei");
    case TPhotoFamily::Tiff:
        return QStringLiteral("TIFF-Datei");
    case TPhotoFamily::Heif: {
        const QString extension = QString::fromUtf8(path.extension().native()).toLower();
        return extension == QLatin1String(".avif")   ? QStringLiteral("AVIF-Datei")
               : extension == QLatin1String(".heic") ? QStringLiteral("HEIC-Datei")
                                                     : QStringLiteral("HEIF-Datei");
    }
    case TPhotoFamily::Jpeg:
    case TPhotoFamily::None:
        break;
    }
    return QStringLiteral("JPEG-Datei");
}

/// The row for a path already known to name a listed photo file: asking the file system again per row would
/// cost a look-up for each of thousands of files. Touches nothing but the file, so rows can be built
/// anywhere; the icon index is the list's business.
/// The cells of the file at `path`, from the cache when it knows this version of the file, else read (and
/// kept for the cache); `written` is the file's last write time, nothing when there is no such file.
TExifCells exifCells(const fs::path& path, TMetadataCache* cache,
                     std::optional<std::chrono::system_clock::time_point>& written) {
    // The version is taken before the file is read: a file that changes meanwhile is read again next time.
    const std::optional<TFileVersion> version = cache && cache->IsOn() ? FileVersionOf(path) : std::nullopt;
    if (version) {
        if (std::optional<TExifCells> cells = cache->Find(*version)) {
            written = std::chrono::system_clock::time_point(
                std::chrono::duration_cast<std::chrono::system_clock::duration>(
                    std::chrono::nanoseconds(version->ModifiedNs)));
            return std::move(*cells);
        }
    }
    TExifCells cells = ReadExifCells(path, written);
    if (version && written) {
        cache->Keep(*version, path, cells);
    }
    return cells;
}

TImageRow buildRow(const fs::path& path, const fs::path* companion, TMetadataCache* cache) {
    TImageRow row;
    const QString shown = PathDisplayText(path);
    row.File = TNativePath(path);
    row.Caption = GetFileNamePart(shown);
    row.Cells[CellFolder] = GetFolderPart(shown);
    std::optional<std::chrono::system_clock::time_point> written;
    TExifCells exif = exifCells(path, cache, written);
    // The reader has seen the last write time already: a second look-up of the path and Qt's time-zone
    // conversion would cost more than the rest of a row. Without one the reader found no file (or a
    // folder), and the shown text of a name that is not UTF-8 would not lead to it anyway.
    if (const std::optional<TFileClock> file = written ? GetFileClock(shown, written) : std::nullopt) {
        // Formatted by hand: the locale-aware formatter is the slowest step of a row.
        const TLocalClock& clock = file->Local;
        row.Cells[CellFileDate] = twoDigits(clock.Day) + QLatin1Char('.') + twoDigits(clock.Month) +
                                  QLatin1Char('.') +
                                  QString::number(clock.Year).rightJustified(4, QLatin1Char('0'));
        row.Cells[CellFileTime] = twoDigits(clock.Hour) + QLatin1Char(':') + twoDigits(clock.Minute) +
                                  QLatin1Char(':') + twoDigits(clock.Second);
    }
    row.Cells[CellType] = typeCellText(path, exif.Format, companion != nullptr);
    if (companion) {
        row.Companion = TNativePath(*companion);
    }
    row.Cells[CellResolution] = std::move(exif.Resolution);
    row.Cells[CellExifDate] = std::move(exif.Date);
    row.Cells[CellExifTime] = std::move(exif.Time);
    row.Cells[CellModel] = std::move(exif.Model);
    row.Cells[CellMaker] = std::move(exif.Maker);
    row.Marked = true;
    return row;
}

/// Builds the rows of a read-in on worker threads: each worker takes the next file, reads it and parks its
/// row; the window thread takes the rows in file order. The workers touch nothing but the files, never the
/// list or its model. Once the abort is asked for, no worker starts another file, so the read-in ends
/// within one file per worker. Workers run at most a window of files ahead of the rows taken, so that an
/// abort does not leave a pile of finished rows behind.
class TRowBuilders {
public:
    enum class TTake { Ready, NotYet, Never };

    TRowBuilders(const std::vector<fs::path>& files, const TRawCompanions& companions, TMetadataCache* cache,
                 const std::atomic<bool>& abortRequested, int workers)
        : mFiles(files), mCompanions(companions), mCache(cache), mAbortRequested(abortRequested),
          mRows(files.size()) {
        const int count = std::clamp(workers, 1, static_cast<int>(std::max<std::size_t>(files.size(), 1)));
        mRunning = count;
        mThreads.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            mThreads.emplace_back([this] { work(); });
        }
    }

    ~TRowBuilders() {
        {
            const std::lock_guard lock(mMutex);
            mStopping = true;
        }
        mRoom.notify_all();
        // The jthreads join here.
    }

    TRowBuilders(const TRowBuilders&) = delete;
    TRowBuilders& operator=(const TRowBuilders&) = delete;

    /// Waits at most `timeout` for the row of file `index` (taken in order, each once). Never when it will
    /// not come: the workers have stopped before building it (an abort).
    TTake Take(std::size_t index, std::chrono::milliseconds timeout, TImageRow& row) {
        std::unique_lock lock(mMutex);
        if (!mReady.wait_for(lock, timeout, [&] { return mRows[index].has_value() || mRunning == 0; })) {
            return TTake::NotYet;
        }
        if (!mRows[index]) {
            return TTake::Never;
        }
        row = std::move(*mRows[index]);
        mRows[index].reset();
        mTaken = index + 1;
        lock.unlock();
        mRoom.notify_all();
        return TTake::Ready;
    }

private:
    static constexpr std::size_t kAhead = 256; ///< files a worker may start beyond the last row taken

    void work() {
        for (;;) {
            std::size_t index = 0;
            {
                std::unique_lock lock(mMutex);
                mRoom.wait(lock,
                           [this] { return mStopping || mNext >= mFiles.size() || mNext < mTaken + kAhead; });
                if (mStopping || mAbortRequested.load() || mNext >= mFiles.size()) {
                    break;
                }
                index = mNext++;
            }
            // The scanner returns listed files only; a file gone since gets empty cells.
            const auto companion = mCompanions.find(index);
            TImageRow row = buildRow(mFiles[index],
                                     companion != mCompanions.end() ? &companion->second : nullptr, mCache);
            {
                const std::lock_guard lock(mMutex);
                mRows[index] = std::move(row);
            }
            mReady.notify_one();
        }
        {
            const std::lock_guard lock(mMutex);
            --mRunning;
        }
        mReady.notify_one();
    }

    const std::vector<fs::path>& mFiles;
    const TRawCompanions& mCompanions;
    TMetadataCache* mCache;
    const std::atomic<bool>& mAbortRequested;
    std::mutex mMutex;
    std::condition_variable mReady;              ///< a row was parked, or a worker ended
    std::condition_variable mRoom;               ///< a row was taken, or the builders stop
    std::vector<std::optional<TImageRow>> mRows; ///< parked rows by file index
    std::size_t mNext = 0;                       ///< the next file a worker takes
    std::size_t mTaken = 0;                      ///< rows taken so far
    int mRunning = 0;                            ///< workers still working
    bool mStopping = false;
    std::vector<std::jthread> mThreads; ///< last: joined before the rest goes
};

} // namespace

QString ImageOpenFilter(const TListedTypes& types) {
    QStringList patterns;
    for (const TPhotoFamily family :
         {TPhotoFamily::Jpeg, TPhotoFamily::Raw, TPhotoFamily::Heif, TPhotoFamily::Tiff}) {
        if (!types.Lists(family)) {
            continue;
        }
        for (const std::string_view extension : PhotoExtensions(family)) {
            patterns.append(QStringLiteral("*.") + QLatin1String(extension));
        }
    }
    const QString caption =
        types == TListedTypes() ? QStringLiteral("JPEG-Grafikdatei") : QStringLiteral("Fotos");
    return caption + QStringLiteral(" (%1)").arg(patterns.join(QLatin1Char(' ')));
}

std::optional<TImageRow> BuildImageRow(const fs::path& path, TImageListModel& model,
                                       const TListedTypes& types) {
    std::error_code error;
    if (!fs::is_regular_file(path, error) || !types.ListsName(path.filename().native())) {
        return std::nullopt;
    }
    platformReloadTimeZone(); // see AddFolderImages
    const std::optional<fs::path> companion = types.Raw ? RawCompanionOf(path) : std::nullopt;
    TImageRow row = buildRow(path, companion ? &*companion : nullptr, nullptr);
    row.IconIndex = model.IconIndexFor(row.DisplayPath());
    return row;
}

std::optional<TImageRow> BuildImageRow(const QString& path, TImageListModel& model,
                                       const TListedTypes& types) {
    return BuildImageRow(NativePath(path), model, types);
}

bool AddImageFile(TImageListModel& model, const fs::path& path, const TListedTypes& types) {
    std::optional<TImageRow> row = BuildImageRow(path, model, types);
    if (!row) {
        return false;
    }
    model.AppendRows({std::move(*row)});
    return true;
}

bool AddImageFile(TImageListModel& model, const QString& path, const TListedTypes& types) {
    return AddImageFile(model, NativePath(path), types);
}

int AddFolderImages(TImageListModel& model, const QString& folder, std::atomic<bool>& abortRequested,
                    TReadInObserver& observer, const TReadInPacing& pacing) {
    return AddFolderImages(model, NativePath(folder.trimmed()), abortRequested, observer, pacing);
}

int AddFolderImages(TImageListModel& model, const fs::path& folder, std::atomic<bool>& abortRequested,
                    TReadInObserver& observer, const TReadInPacing& pacing) {
    observer.ProcessEvents(0);
    abortRequested.store(false);
    platformReloadTimeZone(); // the rows' file dates follow a time zone changed since the last read-in

    TSearchTool scanner;
    scanner.SetFollowFolderLinks(pacing.FollowFolderLinks);
    const TListedTypes& types = pacing.Types;
    scanner.Search(
        folder, [&types](const fs::path& name) { return types.ListsName(name.native()); }, true);
    std::vector<fs::path> found = scanner.TakeFoundFiles();
    const TRawCompanions companions = types.Raw ? PairRawWithJpeg(found) : TRawCompanions();
    observer.SearchFinished(static_cast<int>(found.size()));

    int added = 0;
    QList<TImageRow> batch;
    QElapsedTimer sinceEvents;
    QElapsedTimer sinceBatch;
    sinceEvents.start();
    sinceBatch.start();
    const auto flush = [&] {
        if (batch.isEmpty()) {
            return;
        }
        // One insertion per batch: the view repaints once for it, not once per row.
        const qsizetype size = batch.size();
        model.AppendRows(std::exchange(batch, {}));
        batch.reserve(size); // the next batch is likely as large; saves regrowing it row by row
        observer.RowsAdded(added);
        sinceBatch.restart();
    };
    // Rows not yet shown go in before the user gets control, so that an abort keeps all of them.
    const auto handleEventsWhenDue = [&] {
        if (sinceEvents.elapsed() >= pacing.EventIntervalMs) {
            flush();
            observer.ProcessEvents(added);
            sinceEvents.restart();
        }
    };
    const auto untilEventsDue = [&] {
        return std::chrono::milliseconds(std::max<qint64>(1, pacing.EventIntervalMs - sinceEvents.elapsed()));
    };

    // Reading the files is most of a read-in's time; it runs on every core, the list is filled here.
    const int workers =
        pacing.Workers > 0 ? pacing.Workers : static_cast<int>(std::thread::hardware_concurrency());
    if (pacing.Cache) {
        pacing.Cache->StartLookups();
    }
    TRowBuilders builders(found, companions, pacing.Cache, abortRequested, workers);
    for (std::size_t index = 0; index < found.size(); ++index) {
        handleEventsWhenDue();
        if (abortRequested.load()) {
            break;
        }
        TImageRow row;
        TRowBuilders::TTake take = TRowBuilders::TTake::NotYet;
        while (!abortRequested.load() &&
               (take = builders.Take(index, untilEventsDue(), row)) == TRowBuilders::TTake::NotYet) {
            handleEventsWhenDue();
        }
        if (take != TRowBuilders::TTake::Ready) {
            break;
        }
        row.IconIndex = model.IconIndexFor(row.DisplayPath());
        batch.append(std::move(row));
        ++added;
        if (sinceBatch.elapsed() >= pacing.BatchIntervalMs) {
            flush();
        }
        if (abortRequested.load()) {
            break;
        }
    }
    flush();
    if (pacing.Cache) {
        pacing.Cache->Flush();
        if (static_cast<std::size_t>(added) == found.size()) {
            pacing.Cache->Prune(folder, found);
        }
    }
    observer.Finished(added);
    return added;
}
