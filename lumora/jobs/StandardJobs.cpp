// SPDX-License-Identifier: MIT
#include "lumora/jobs/StandardJobs.h"

#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/RotateJob.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/UndoJob.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"

namespace {

/// The rename job's follow-up reports are the export job's reports with the short headings.
TRenameJobParts renameJobParts(TProtocolSink& sink, TFileActions* files) {
    TRenameJobParts parts;
    parts.WriteImageReport = [files](const std::filesystem::path& image, const std::filesystem::path& folder,
                                     TReportFormat format, QString* error) {
        // A report never takes the place of a file that is there, nor follows a link.
        if (files == nullptr) {
            return WriteImageReport(image, folder, format, TReportHeadings::Short, TExisting::Keep, error);
        }
        // The same report, written through the job's file operations, so its journal knows the file.
        const std::filesystem::path path =
            folder / NativePath(ImageReportFileName(PathDisplayText(image), format));
        return files->WriteFile(path, ReportBytes(ImageReportLines(image, format, TReportHeadings::Short)),
                                false, error);
    };
    parts.AppendImageReport = [](const std::filesystem::path& image, QStringList& combined,
                                 TReportFormat format) {
        AppendImageReport(image, combined, format);
    };
    parts.ShowError = [&sink](const QString& text) {
        sink.ReportError(text);
    };
    return parts;
}

} // namespace

void RegisterStandardJobs(TJobRunner& runner) {
    runner.SetJobFunction(JobKind::Rename, [](const JobRequest& request, TJobContext& context) {
        return RunRenameJob(*request.Rename(), context, renameJobParts(context.Sink, context.Files));
    });
    runner.SetJobFunction(JobKind::Sort, [](const JobRequest& request, TJobContext& context) {
        return SortImages(*request.Sort(), context);
    });
    runner.SetJobFunction(JobKind::ExifExport, [](const JobRequest& request, TJobContext& context) {
        return RunExifExport(*request.ExifExport(), context);
    });
    runner.SetJobFunction(JobKind::Undo, [](const JobRequest& request, TJobContext& context) {
        return RunUndoJob(*request.Undo(), context);
    });
    runner.SetJobFunction(JobKind::Rotate, [](const JobRequest& request, TJobContext& context) {
        return RunRotateJob(*request.Rotate(), context);
    });
}

QStringList SortHeaderLines(const SortOptions& options) {
    QStringList lines;
    if (options.MakerModelFirst) {
        lines << QStringLiteral(" --- Bilder sortieren Hersteller und Modell --- ");
    }
    lines << (options.ByExifDate ? QStringLiteral(" --- Bilder sortieren nach Exifdatum --- ")
                                 : QStringLiteral(" --- Bilder sortieren nach Dateidatum --- "));
    if (options.ByExifDate && options.TimeOffsetSeconds != 0) {
        lines << QStringLiteral(" --- Zeitkorrektur: ") + TimeOffsetText(options.TimeOffsetSeconds) +
                     QStringLiteral(" --- ");
    }
    return lines;
}

QStringList ExifExportHeaderLines(const ExifExportOptions& options) {
    return {options.Html ? QStringLiteral(" --- EXIF-Informationen als HTML extrahieren --- ")
                         : QStringLiteral(" --- EXIF-Informationen als Text extrahieren --- ")};
}

void PrepareJob(TJobRunner& runner, const JobRequest& request, const QStringList& headerLines) {
    runner.ClearProtocol();
    runner.AddProtocolLine(StartLine(runner.Clock().Now(), GetLocalComputerName(), GetCurrentUserName()));
    for (const QString& line : headerLines) {
        runner.AddProtocolLine(line);
    }
    runner.SetRequest(request);
}
