// SPDX-License-Identifier: MIT
// The EXIF report job (the extract dialog's): a report per photo or one for all.
#include "lumora/jobs/BatchCommand.h"
#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/StandardJobs.h"
#include "support/NameRules.h"
#include "support/eFileTools.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

TBatchCommand reportCommand(TBatchInvocation&) {
    // Shared between the option callbacks and Finish, so the values the callbacks set reach the
    // request.
    auto options = std::make_shared<ExifExportOptions>();
    TBatchCommand command;
    command.Description =
        QStringLiteral("schreibt EXIF-Berichte: einen je Bild neben dem Bild oder in --output DIR.");
    command.Options = {
        {QStringLiteral("--html"),
         {},
         {},
         QStringLiteral("als HTML statt als Text (Vorgabe)"),
         [options](const QString&) {
             // Sets Html and returns true, so --html never fails.
             return options->Html = true;
         }},
        {QStringLiteral("--all-in-one"), QStringLiteral("NAME"),
         QStringLiteral("einen Dateinamen ohne Ordner"),
         QStringLiteral("ein Bericht NAME für alle Bilder, in --output DIR"),
         [options](const QString& value) {
             // A name, never a path: it must not lead the report out of its folder.
             options->AllInOne = true;
             // The name is stored as given, while the check looks at the trimmed text.
             options->CombinedFileName = value;
             return StaysInItsFolder(value.trimmed()) && IsValidFileName(value.trimmed());
         }},
        {QStringLiteral("--output"), QStringLiteral("DIR"), QStringLiteral("einen vorhandenen Ordner"),
         QStringLiteral("der Ordner der Berichte"),
         [options](const QString& value) {
             // The absolute path is stored even for a missing folder. The false return from
             // FolderExists is what rejects the option.
             options->OutputFolder = QDir::toNativeSeparators(QFileInfo(value).absoluteFilePath());
             return FolderExists(value);
         }},
    };
    command.Finish = [options](JobRequest* request, QString* error) {
        // A combined report has no image to sit beside, so it needs an output folder. Per-image
        // reports may do without one.
        if (options->AllInOne && options->OutputFolder.isEmpty()) {
            *error = QStringLiteral("--all-in-one braucht --output DIR");
            return false;
        }
        *request = JobRequest(*options);
        return true;
    };
    return command;
}

} // namespace

const TJobKind& ExifExportOptions::Kind() {
    // Built once, on the first call. It has no Journaled flag, unlike the rename and rotate kinds.
    static const TJobKind kind{
        .Name = "report",
        .Engine = [](const JobRequest& request,
                     TJobContext& context) { return RunExifExport(*request.ExifExport(), context); },
        .HeaderLines = [](const JobRequest& request,
                          const TImageListModel&) { return ExifExportHeaderLines(*request.ExifExport()); },
        .RaisesMainWindow = true,
        .Command = reportCommand,
    };
    return kind;
}
