// SPDX-License-Identifier: MIT
#include "lumora/catalogue/ImageReadIn.h"

#include "lumora/catalogue/ExifCells.h"
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/SearchTool.h"
#include "support/NativePath.h"
#include "support/SystemPlatform.h"
#include "support/eFileTools.h"

#include <QElapsedTimer>
#include <chrono>
#include <optional>

namespace fs = std::filesystem;

namespace {

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

/// The row for a path already known to name a "jpg" file: asking the file system again per row would cost
/// a look-up for each of thousands of files. Touches nothing but the file, so rows can be built anywhere;
/// the icon index is the list's business.
TImageRow buildRow(const fs::path& path) {
    TImageRow row;
    const QString shown = PathDisplayText(path);
    row.File = TNativePath(path);
    row.Caption = GetFileNamePart(shown);
    row.Cells[CellFolder] = GetFolderPart(shown);
    std::optional<std::chrono::system_clock::time_point> written;
    TExifCells exif = ReadExifCells(path, written);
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

std::optional<TImageRow> BuildImageRow(const fs::path& path, TImageListModel& model) {
    std::error_code error;
    // Only JPEG files become rows: every job reads the cells by position and expects all nine.
    if (!fs::is_regular_file(path, error) || !isJpgName(PathDisplayText(path.filename()))) {
        return std::nullopt;
    }
    platformReloadTimeZone(); // see AddFolderImages
    TImageRow row = buildRow(path);
    row.IconIndex = model.IconIndexFor(row.DisplayPath());
    return row;
}

std::optional<TImageRow> BuildImageRow(const QString& path, TImageListModel& model) {
    return BuildImageRow(NativePath(path), model);
}

bool AddImageFile(TImageListModel& model, const fs::path& path) {
    std::optional<TImageRow> row = BuildImageRow(path, model);
    if (!row) {
        return false;
    }
    model.AppendRows({std::move(*row)});
    return true;
}

bool AddImageFile(TImageListModel& model, const QString& path) {
    return AddImageFile(model, NativePath(path));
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
    scanner.Search(folder, QStringLiteral("*.jpg"), true);
    const std::vector<fs::path>& found = scanner.FoundFiles();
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
    for (const fs::path& path : found) {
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
        TImageRow row = buildRow(path);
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
    observer.Finished(added);
    return added;
}
