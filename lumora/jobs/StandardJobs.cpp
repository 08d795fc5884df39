// SPDX-License-Identifier: MIT
#include "lumora/jobs/StandardJobs.h"

#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/Sorter.h"
#include "support/eFileTools.h"

void RegisterStandardJobs(TJobRunner& runner) {
    runner.SetJobFunction(JobKind::Sort, [](const JobRequest& request, TJobContext& context) {
        return SortImages(*request.Sort(), context);
    });
    runner.SetJobFunction(JobKind::ExifExport, [](const JobRequest& request, TJobContext& context) {
        return RunExifExport(*request.ExifExport(), context);
    });
}

QStringList SortHeaderLines(const SortOptions& options) {
    QStringList lines;
    if (options.MakerModelFirst) {
        lines << QStringLiteral(" --- Bilder sortieren Hersteller und Modell --- ");
    }
    lines << (options.ByExifDate ? QStringLiteral(" --- Bilder sortieren nach Exifdatum --- ")
                                 : QStringLiteral(" --- Bilder sortieren nach Dateidatum --- "));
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
