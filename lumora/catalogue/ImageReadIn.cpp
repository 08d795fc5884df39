// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageReadIn.h"

#include "lumora/catalogue/ExifCells.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/SearchTool.h"
#include "support/eFileTools.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <chrono>
#include <ctime>
#include <optional>

namespace {

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

/// A local clock reading, as QDate and QTime give its parts.
struct TClockReading {
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

/// What GetFileDateTime(path) shows (local time, rounded down to an even second; nothing for folders and
/// missing files), taken from the modification time the reader saw. A second look-up of the path and Qt's
/// time-zone conversion, which reads the zone file again each time, cost more than the rest of a row.
/// Anything this shortcut cannot answer exactly goes to GetFileDateTime itself.
std::optional<TClockReading> fileClock(const QString& path,
                                       const std::optional<std::chrono::system_clock::time_point>& written) {
    const auto viaSupport = [&path]() -> std::optional<TClockReading> {
        const QDateTime dateTime = GetFileDateTime(path);
        if (!dateTime.isValid()) {
            return std::nullopt;
        }
        const QDate date = dateTime.date();
        const QTime time = dateTime.time();
        return TClockReading{date.year(), date.month(),  date.day(),
                             time.hour(), time.minute(), time.second()};
    };
    // Resource paths and names stat cannot take are Qt's business.
    if (!written || path.isEmpty() || path.startsWith(u':') || path.contains(QChar(u'\0'))) {
        return viaSupport();
    }
    const auto sinceEpoch = written->time_since_epoch();
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    if (seconds.count() == 0 && sinceEpoch - seconds < std::chrono::milliseconds(1)) {
        return viaSupport(); // Qt reports a modification time of 0 ms as unknown
    }
    std::time_t instant = static_cast<std::time_t>(seconds.count());
    std::tm local{};
    if (localtime_r(&instant, &local) == nullptr) {
        return viaSupport();
    }
    if (local.tm_sec % 2 != 0) {
        --instant; // back to the even second on the instant, as GetFileDateTime steps
        if (localtime_r(&instant, &local) == nullptr) {
            return viaSupport();
        }
    }
    const int year = local.tm_year + 1900;
    // QDate has no year 0 and QTime no leap second: such readings are left to Qt.
    if (year < 1 || year > 9999 || local.tm_sec > 59) {
        return viaSupport();
    }
    return TClockReading{year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

/// The row for a path already known to name a "jpg" file: asking the file system again per row would cost
/// a look-up for each of thousands of files.
TImageRow buildRow(const QString& path, const QString& name, TImageListModel& model) {
    TImageRow row;
    row.Caption = name;
    row.IconIndex = model.IconIndexFor(path);
    row.Cells[CellFolder] = GetFolderPart(path);
    std::optional<std::chrono::system_clock::time_point> written;
    TExifCells exif = ReadExifCells(path, written);
    if (const std::optional<TClockReading> clock = fileClock(path, written)) {
        // Formatted by hand: the locale-aware formatter is the slowest step of a row.
        row.Cells[CellFileDate] = twoDigits(clock->Day) + QLatin1Char('.') + twoDigits(clock->Month) +
                                  QLatin1Char('.') +
                                  QString::number(clock->Year).rightJustified(4, QLatin1Char('0'));
        row.Cells[CellFileTime] = twoDigits(clock->Hour) + QLatin1Char(':') + twoDigits(clock->Minute) +
                                  QLatin1Char(':') + twoDigits(clock->Second);
    }
    row.Cells[CellType] = QStringLiteral("JPEG-Datei");
    row.Cells[CellResolution] = std::move(exif.Resolution);
    row.Cells[CellExifDate] = std::move(exif.Date);
    row.Cells[CellExifTime] = std::move(exif.Time);
    row.Cells[CellModel] = std::move(exif.Model);
    row.Cells[CellMaker] = std::move(exif.Maker);
    row.Marked = true;
    return row;
}

bool isJpgName(const QString& name) {
    return GetExtensionLower(name) == QLatin1String("jpg");
}

} // namespace

std::optional<TImageRow> BuildImageRow(const QString& path, TImageListModel& model) {
    const QFileInfo info(path);
    // Only JPEG files become rows: every job reads the cells by position and expects all nine.
    if (!info.isFile() || !isJpgName(info.fileName())) {
        return std::nullopt;
    }
    tzset(); // see AddFolderImages
    return buildRow(path, info.fileName(), model);
}

bool AddImageFile(TImageListModel& model, const QString& path) {
    std::optional<TImageRow> row = BuildImageRow(path, model);
    if (!row) {
        return false;
    }
    model.AppendRows({std::move(*row)});
    return true;
}

int AddFolderImages(TImageListModel& model, const QString& folder, std::atomic<bool>& abortRequested,
                    TReadInObserver& observer, const TReadInPacing& pacing) {
    observer.ProcessEvents(0);
    abortRequested.store(false);
    tzset(); // the rows' file dates use localtime_r, which reads a changed time zone only when told to

    TSearchTool scanner;
    scanner.Search(folder.trimmed(), QStringLiteral("*.jpg"), true);
    const QStringList& found = scanner.FoundFiles();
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
    for (const QString& path : found) {
        if (sinceEvents.elapsed() >= pacing.EventIntervalMs) {
            // Rows not yet shown go in before the user gets control, so that an abort keeps all of them.
            flush();
            observer.ProcessEvents(added);
            sinceEvents.restart();
        }
        if (abortRequested.load()) {
            break;
        }
        // The scanner returns files only, matching "*.jpg"; a file gone since gets empty cells.
        batch.append(buildRow(path, GetFileNamePart(path), model));
        ++added;
        if (sinceBatch.elapsed() >= pacing.BatchIntervalMs) {
            flush();
        }
        if (abortRequested.load()) {
            break;
        }
    }
    flush();
    observer.Finished(added);
    return added;
}
