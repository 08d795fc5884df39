// SPDX-License-Identifier: MIT
#include "lumora/jobs/Sorter.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageRow.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePattern.h"
#include "lumora/jobs/RowWalk.h"
#include "lumora/jobs/SafeNamePart.h"
#include "support/NameRules.h"
#include "support/eFileTools.h"

#include <QDir>

namespace {

// The last two digits of the year, zero-padded: 2007 gives "07".
QString twoDigitYear(const QDate& date) {
    return ZeroPadded(date.year() % 100, 2);
}

} // namespace

// Built once, on first use. DateFolderName accepts only these exact strings, and in them "mm" is
// the month.
const QStringList& SortDateFormats() {
    static const QStringList formats{QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yy"),
                                     QStringLiteral("ddmmyyyy"),   QStringLiteral("ddmmyy"),
                                     QStringLiteral("yyyy.mm.dd"), QStringLiteral("yy.mm.dd"),
                                     QStringLiteral("yyyymmdd"),   QStringLiteral("yymmdd"),
                                     QStringLiteral("yyyyddmm"),   QStringLiteral("yyddmm")};
    return formats;
}

QString DateFolderName(const QDate& date, const QString& format) {
    // An unknown format or an invalid date gives an empty name, which SortTargetFolder takes as no
    // folder.
    if (!SortDateFormats().contains(format) || !date.isValid()) {
        return {};
    }
    // Every format is a sequence of the pieces "dd", "mm", "yyyy", "yy" and dots.
    const QString day = ZeroPadded(date.day(), 2);
    const QString month = ZeroPadded(date.month(), 2);
    const QString year = ZeroPadded(date.year(), 4);
    QString name;
    for (qsizetype i = 0; i < format.size();) {
        // "yyyy" is tried before "yy", so a four-digit year is not read as two "yy" pieces. For
        // example, "yy.mm.dd" for 7 March 2021 gives "21.03.07".
        if (format.mid(i, 4) == QLatin1String("yyyy")) {
            name += year;
            i += 4;
        } else if (format.mid(i, 2) == QLatin1String("yy")) {
            name += twoDigitYear(date);
            i += 2;
        } else if (format.mid(i, 2) == QLatin1String("dd")) {
            name += day;
            i += 2;
        } else if (format.mid(i, 2) == QLatin1String("mm")) {
            name += month;
            i += 2;
        } else {
            // Any other character is copied as it is; in these formats that is only the dot.
            name += format.at(i);
            ++i;
        }
    }
    return name;
}

QDate ParseCellDate(const QString& cell) {
    // The cell is read as day.month.year, so "07.03.2021" gives 7 March 2021.
    const QStringList parts = cell.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 3) {
        return {};
    }
    int numbers[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString& part = parts.at(i);
        // Each part must hold one to four ASCII digits, so signs and blanks that toInt would
        // accept are refused.
        if (part.isEmpty() || part.size() > 4) {
            return {};
        }
        for (const QChar c : part) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return {};
            }
        }
        numbers[i] = part.toInt(&ok);
        if (!ok) {
            return {};
        }
    }
    // QDate is invalid for an impossible date such as 31.02.2021, and DateFolderName then returns
    // an empty name.
    return QDate(numbers[2], numbers[1], numbers[0]);
}

namespace {

/// The date a row is sorted by: its file date, or its recording date moved by the clock correction.
QDate sortDate(const TImageRow& row, const SortOptions& options) {
    // Only a non-zero correction takes the recorded-time path. With no correction, or with no
    // recorded time, the chosen date cell is parsed as it stands.
    if (options.ByExifDate && options.TimeOffsetSeconds != 0) {
        if (const std::optional<QDateTime> recorded = RecordedDateTime(row, options.TimeOffsetSeconds)) {
            return recorded->date();
        }
    }
    return ParseCellDate(options.ByExifDate ? row.Cells[CellExifDate] : row.Cells[CellFileDate]);
}

} // namespace

std::optional<std::filesystem::path> SortTargetFolder(const TImageRow& row, const SortOptions& options) {
    // For example, with "yyyymmdd" and maker and model first, /p/a.jpg taken on 7 March 2021 goes
    // to /p/<maker>/<model>/20210307.
    const QString dateFolder = DateFolderName(sortDate(row, options), options.DateFormat);
    if (dateFolder.isEmpty()) {
        return std::nullopt;
    }
    // The row's own folder as the file system names it: its name need not be valid text.
    std::filesystem::path folder = row.RealPath().parent_path();
    if (options.MakerModelFirst) {
        // SafeNamePart turns an empty or odd cell into one usable name part, so no cell can lead
        // outside the image's folder.
        folder /= NativePath(SafeNamePart(row.Cells[CellMaker].trimmed()));
        folder /= NativePath(SafeNamePart(row.Cells[CellModel].trimmed()));
    }
    return folder / NativePath(dateFolder);
}

namespace {

/// Why a row has no date folder.
QString noDateText(const TImageRow& row, const SortOptions& options) {
    // The cell is quoted after trimming, so an empty cell shows as "".
    return QStringLiteral("Die Datei %1 hat kein lesbares %2 (\"%3\").")
        .arg(row.DisplayPath(),
             options.ByExifDate ? QStringLiteral("Aufnahmedatum") : QStringLiteral("Dateidatum"),
             (options.ByExifDate ? row.Cells[CellExifDate] : row.Cells[CellFileDate]).trimmed());
}

/// Creates the folders from the image's own folder down to `folder` as needed. Each must be a real
/// folder, before and after: a link planted under one of their names would send the photo anywhere.
bool folderReady(const std::filesystem::path& imageFolder, const std::filesystem::path& folder,
                 TFileActions& files, TJobResult& result, QString* error) {
    // The first check stops anything being created through a link planted beforehand. The second
    // catches a link put in place while the folders were created.
    return RealFoldersBelow(imageFolder, folder, error) &&
           files.CreateFolders(folder, &result.CreatedFolders, error) &&
           RealFoldersBelow(imageFolder, folder, error);
}

} // namespace

QString SortCountLine(int sorted) {
    return QStringLiteral("Es wurden %1 Bilder erfolgreich sortiert.").arg(sorted);
}

TJobResult SortImages(const SortOptions& options, TJobContext& context) {
    TJobResult result;
    TProtocolSink& sink = context.Sink;
    TImageListModel& rows = context.Rows;
    TFileActions ownFiles;
    // When the context brings no file actions of its own, a local set is used.
    TFileActions& files = context.Files != nullptr ? *context.Files : ownFiles;
    sink.ClearAbortRequested();

    int sorted = 0;
    const auto sortRow = [&](int index) -> TRowStep {
        const TImageRow& row = rows.Row(index);
        const std::filesystem::path source = row.RealPath();
        const std::optional<std::filesystem::path> folder = SortTargetFolder(row, options);
        // Left empty when there is no folder; only the move branch uses it.
        const std::filesystem::path target = folder ? *folder / source.filename() : std::filesystem::path();
        QString error;
        QString reason;
        if (!folder) {
            reason = noDateText(row, options);
        } else if (!folderReady(source.parent_path(), *folder, files, result, &error)) {
            reason = QStringLiteral("Die Datei %1 wurde nicht verschoben: %2").arg(row.DisplayPath(), error);
        } else if (!files.MoveNoReplace(source, target, TFileActionKind::Move, &error)) {
            reason = error;
        } else {
            // Read before SetRowFile, which points the row at its new place and so changes its
            // display path.
            const QString shown = row.DisplayPath();
            rows.SetRowFile(index, target);
            ++sorted;
            return {{index, TRowOutcome::Done, shown, PathDisplayText(target)}};
        }
        // Every failure branch ends here with the same two protocol lines.
        sink.AddProtocolLine(SortFailureLine);
        sink.AddProtocolLine(PrintableText(reason));
        return {{index, TRowOutcome::Failed, row.DisplayPath(), {}}};
    };
    // After an abort the count line is not written.
    if (WalkRows(context, result, RowChecked, sortRow) == TWalkEnd::Aborted) {
        return result;
    }
    sink.AddProtocolLine(SortCountLine(sorted));
    return result;
}
