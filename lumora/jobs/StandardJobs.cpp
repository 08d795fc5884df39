// SPDX-License-Identifier: MIT
#include "lumora/jobs/StandardJobs.h"

#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Protocol.h"
#include "support/eFileTools.h"

// The list is built on the first call and kept in a function-local static, so every call returns
// the same list with the same pointers, in the order Sort, ExifExport, Rename, Rotate, Undo.
const QList<const TJobKind*>& StandardJobKinds() {
    static const QList<const TJobKind*> kinds{&SortOptions::Kind(), &ExifExportOptions::Kind(),
                                              &RenameOptions::Kind(), &TRotateOptions::Kind(),
                                              &TUndoOptions::Kind()};
    return kinds;
}

// Registers each kind's Engine under that kind; a second call registers the same functions again.
void RegisterStandardJobs(TJobRunner& runner) {
    for (const TJobKind* kind : StandardJobKinds()) {
        runner.SetJobFunction(*kind, kind->Engine);
    }
}

// With MakerModelFirst, ByExifDate and a nonzero offset this gives three lines: maker and model,
// Exif date, time correction. A file-date sort never gets the correction line, even with an
// offset.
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

// The protocol is cleared first, so the new job's protocol opens with the start line, followed by
// the dialog's lines; the request is set last.
void PrepareJob(TJobRunner& runner, const JobRequest& request, const QStringList& headerLines) {
    runner.ClearProtocol();
    runner.AddProtocolLine(StartLine(runner.Clock().Now(), GetLocalComputerName(), GetCurrentUserName()));
    for (const QString& line : headerLines) {
        runner.AddProtocolLine(line);
    }
    runner.SetRequest(request);
}
