// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/ProtocolSink.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <filesystem>

// EXIF reports: everything the metadata reader finds in one image, as text or HTML, one file per image or
// one combined file for many. The export job writes them, the rename job adds them as a follow-up step.
// Lines are joined with CR LF when saved; some fixed HTML lines hold "\n\r" breaks of their own, which are
// kept exactly so. Every text that comes from an image or a file name is escaped in HTML.

/// The HTML headings of the first two sections: the export's long ones, or the rename job's short ones.
enum class TReportHeadings { Long, Short };

/// What a report is written as.
enum class TReportFormat { Text, Html };

/// The format the options' "als HTML" flag chooses.
constexpr TReportFormat ReportFormat(bool html) {
    return html ? TReportFormat::Html : TReportFormat::Text;
}

/// The lines of one image's report, the image read now. A file that cannot be read gives the header and
/// the (empty) summary only.
QStringList ImageReportLines(const std::filesystem::path& image, TReportFormat format,
                             TReportHeadings headings = TReportHeadings::Long);

/// Appends one image's part of a combined report to `combined`.
void AppendImageReport(const std::filesystem::path& image, QStringList& combined, TReportFormat format);

/// The report file name of an image: its name up to the LAST dot (so names with several dots stay apart),
/// lower-cased, with ".txt" or ".html": IMG_0815.JPG gives img_0815.txt, bild.neu.jpg gives bild.neu.txt.
QString ImageReportFileName(const QString& imagePath, TReportFormat format);

/// Writes one image's report into `targetFolder`; `existing` says what happens to a file of the same name
/// (the export replaces a report, never a link). The path written goes to `writtenPath`. Callers check
/// for an abort before; this reads and writes at once.
bool WriteImageReport(const std::filesystem::path& image, const std::filesystem::path& targetFolder,
                      TReportFormat format, TReportHeadings headings, TExisting existing, QString* error,
                      QString* writtenPath = nullptr);

/// First line of a combined HTML report written by the export job.
QString CombinedReportHead();
/// Last line of every HTML report.
QString ReportFootLine();
/// The combined report's file name: trimmed, ".html" added when it holds no dot (also for text).
QString CombinedReportFileName(const QString& name);

/// Lines of a report as file bytes: each line ended by CR LF, in the local 8-bit encoding.
QByteArray ReportBytes(const QStringList& lines);

/// The export job: per checked row with EXIF data a protocol line and a report (one per image or one
/// combined, streamed to its file; a report of the same name is replaced, a link there never followed),
/// the closing line and FinishJob. An abort stops at once without closing lines and writes no combined
/// report; a report that cannot be written ends the job with an error.
TJobResult RunExifExport(const ExifExportOptions& options, TJobContext& context);
