// SPDX-License-Identifier: MIT
// The sort job: the photos into date folders below their own folders.
#include "lumora/jobs/BatchCommand.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/StandardJobs.h"

#include <memory>

namespace {

// Builds the sort command's option table. All four option handlers and Finish capture the same
// SortOptions object, so the values the parser hands to the handlers are what Finish copies into
// the request. The handlers must therefore run before Finish. The invocation argument is not read.
TBatchCommand sortCommand(TBatchInvocation&) {
    // Held by shared_ptr so that every lambda copy below refers to one object, which outlives this
    // function inside the returned command.
    auto options = std::make_shared<SortOptions>();
    TBatchCommand command;
    command.Description = QStringLiteral("verschiebt die Bilder in Datumsordner unter ihrem eigenen Ordner.");
    command.Options = {
        {QStringLiteral("--by"), QStringLiteral("exif|file"), QStringLiteral("exif oder file"),
         QStringLiteral("file: nach Dateidatum (Vorgabe), exif: nach Aufnahmedatum"),
         [options](const QString& value) {
             // ByExifDate is written before the value is checked: "exif" sets it, and any other
             // value clears it. An invalid value such as "name" still leaves false behind, but the
             // false return refuses the command line.
             options->ByExifDate = value == QLatin1String("exif");
             return value == QLatin1String("exif") || value == QLatin1String("file");
         }},
        {QStringLiteral("--format"), QStringLiteral("FORMAT"), QStringLiteral("eines der zehn Datumsformate"),
         QStringLiteral("eines von: dd.mm.yyyy (Vorgabe), dd.mm.yy, ddmmyyyy, ddmmyy, yyyy.mm.dd,\n"
                        "yy.mm.dd, yyyymmdd, yymmdd, yyyyddmm, yyddmm"),
         [options](const QString& value) {
             // The format is stored whatever it is. Only the membership test below decides
             // acceptance, so "dd/mm/yyyy" is kept here and then refused with exit 2.
             options->DateFormat = value;
             return SortDateFormats().contains(value);
         }},
        {QStringLiteral("--maker-model-first"),
         {},
         {},
         QStringLiteral("legt zuerst Ordner nach Hersteller und Modell an"),
         [options](const QString&) {
             // The assignment yields true, so the switch is always accepted and the handler
             // ignores its value.
             return options->MakerModelFirst = true;
         }},
        TimeOffsetOption(options->TimeOffsetSeconds,
                         QStringLiteral("korrigiert die Uhr der Kamera beim Sortieren nach Aufnahmedatum\n"
                                        "(die Dateien selbst bleiben unverändert)")),
    };
    // Finish cannot fail and never writes the error text. It hands over whatever the handlers left
    // in the shared options, or the defaults when no option was given.
    command.Finish = [options](JobRequest* request, QString*) {
        *request = JobRequest(*options);
        return true;
    };
    return command;
}

} // namespace

// The kind is a function-local static, built once on the first call and returned by reference.
// Engine and HeaderLines dereference request.Sort() without a check, so they rely on the request
// that Finish builds from SortOptions.
const TJobKind& SortOptions::Kind() {
    static const TJobKind kind{
        .Name = "sort",
        .Engine = [](const JobRequest& request,
                     TJobContext& context) { return SortImages(*request.Sort(), context); },
        .HeaderLines = [](const JobRequest& request,
                          const TImageListModel&) { return SortHeaderLines(*request.Sort()); },
        .Journaled = true,
        .End = TJobEnd::ByRunner,
        .Command = sortCommand,
    };
    return kind;
}
