// SPDX-License-Identifier: MIT
// lumora-batch: the batch jobs without a window, for scripts and servers. The same runner and engines
// as the job window; the protocol goes to standard output line by line, errors to standard error. Its
// commands are the job kinds' (StandardJobKinds), each read by its option table.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/MetadataCache.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/BatchCommand.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Placeholders.h"
#include "lumora/jobs/StandardJobs.h"
#include "support/DataFolder.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"
#include "support/eSysInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

/// Prints one line. Names of files and texts of images reach the terminal here: their control characters
/// are shown as '.', so that an escape sequence in a file name can neither steer the terminal nor fake a
/// line of the protocol.
void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = PrintableText(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

/// The usage: every command from its option table, then one line per placeholder of the name pattern.
void printUsage(FILE* stream) {
    QStringList journaled;
    for (const TJobKind* kind : StandardJobKinds()) {
        if (kind->Journaled) {
            journaled.append(QString::fromUtf8(kind->Name));
        }
    }
    // "sort, rename und rotate"
    const QString last = journaled.size() > 1 ? QStringLiteral(" und ") + journaled.takeLast() : QString();
    const QStringList intro{
        QStringLiteral(
            "PATH ist eine Bilddatei oder ein Ordner; Ordner werden mit allen Unterordnern eingelesen"),
        QStringLiteral("(*.jpg, *.jpeg, *.jpe, in jeder Schreibweise)."),
        QString(),
    };
    const QStringList closing{
        QString(),
        journaled.join(QStringLiteral(", ")) + last +
            QStringLiteral(" schreiben ihr Journal in den Log-Ordner der Daten (Brasko/LumoraTool/Logdat);"),
        QStringLiteral(
            "        rotate legt dort auch die Bilder von vorher ab, die undo Byte für Byte zurücklegt."),
        QStringLiteral(
            "Jede Option mit Wert geht auch als --OPTION=WERT; ein Wert, der mit -- beginnt, nur so"),
        QStringLiteral("        (--pattern=--Entwurf). Steuerzeichen aus Datei- und Bildtexten zeigt die "
                       "Ausgabe als Punkt."),
        QString(),
        QStringLiteral(
            "Rückgabe: 0 alles erledigt, 1 mindestens ein Bild (bei undo: ein Schritt) fehlgeschlagen oder"),
        QStringLiteral("        übersprungen, 2 Aufruffehler (bei undo auch: kein Journal im Log-Ordner)."),
    };
    for (const QString& line : BatchUsageLines(StandardJobKinds(), intro, closing)) {
        printLine(stream, line);
    }
    printLine(stream, QString());
    printLine(stream, QStringLiteral("Platzhalter im Muster von rename:"));
    for (const TPlaceholder& placeholder : Placeholders()) {
        printLine(stream, QStringLiteral("  %1 %2")
                              .arg(QLatin1String(placeholder.Token), -5)
                              .arg(QString::fromUtf8(placeholder.HelpLine)));
    }
}

int usageError(const QString& message) {
    printLine(stderr, QStringLiteral("lumora-batch: ") + message);
    printUsage(stderr);
    return ExitUsage;
}

/// An error that stops the command before its job runs, without the usage.
int refusal(const QString& message) {
    printLine(stderr, QStringLiteral("lumora-batch: ") + message);
    return ExitUsage;
}

/// Reads every PATH in as the window does: a folder recursively ("Ordner auswählen"), a file as one image.
/// Linked folders below a PATH are entered only with `followLinks`, so that a job changes only what lies
/// below the folders it was given.
bool readPaths(const TBatchInvocation& invocation, TImageListModel& rows, QString& error) {
    // The cache is a help, never a condition: without it every photo is read.
    QString cacheNote;
    const std::unique_ptr<TMetadataCache> cache =
        invocation.UseCache ? TMetadataCache::Open(TMetadataCache::UserFile(), &cacheNote) : nullptr;
    const auto tellCacheNote = [&] {
        if (cache) {
            cacheNote += cache->TakeMessage();
        }
        if (!cacheNote.isEmpty()) {
            printLine(stderr, QStringLiteral("lumora-batch: ") + std::exchange(cacheNote, QString()));
        }
    };
    const std::vector<std::filesystem::path>& paths = invocation.Operands;
    for (const std::filesystem::path& path : paths) {
        std::error_code code;
        const std::filesystem::path absolute = std::filesystem::absolute(path, code);
        if (std::filesystem::is_directory(absolute, code)) {
            std::atomic<bool> abort = false;
            TReadInObserver quiet;
            TReadInPacing pacing;
            pacing.FollowFolderLinks = invocation.FollowLinks;
            pacing.Types = invocation.Types;
            pacing.Cache = cache && cache->IsOn() ? cache.get() : nullptr;
            AddFolderImages(rows, absolute, abort, quiet, pacing);
        } else if (code || !AddImageFile(rows, absolute, invocation.Types)) {
            tellCacheNote();
            error = (invocation.Types == TListedTypes()
                         ? QStringLiteral("keine JPEG-Datei und kein Ordner: ")
                         : QStringLiteral("kein eingelesenes Foto und kein Ordner: ")) +
                    PathDisplayText(path);
            return false;
        }
    }
    tellCacheNote();
    return true;
}

/// The log folder of the data folder, as the program uses it; created when missing. Empty when it cannot be.
QString dataLogFolder(QString& error) {
    const QString appData = TSysInfo().GetAppDataFolder();
    if (appData.isEmpty()) {
        error = QStringLiteral("kein Datenordner für das Journal gefunden");
        return {};
    }
    const QString folder =
        QDir::toNativeSeparators(appData + QLatin1Char('/') + DataFolderMaker + QLatin1Char('/') +
                                 DataFolderProgram + QLatin1Char('/') + LogFolderName);
    if (!MakeFolderPath(folder, nullptr, &error)) {
        return {};
    }
    return folder;
}

/// 0 when the job did its work on every row; 1 when a row was skipped or failed, a step failed or the
/// job reported an error.
int jobExitCode(const TJobRunner& runner, bool jobError) {
    const TJobResult& result = runner.LastResult();
    return jobError || result.AnyFailed() || result.Count(TRowOutcome::Skipped) > 0 ? ExitSomeFailed
                                                                                    : ExitSuccess;
}

/// The photos of `rows` as shown, each with whether it has no EXIF data; taken before the job runs, as
/// a job may clear the list when it ends.
QList<QPair<QString, bool>> shownPhotos(const TImageListModel& rows) {
    QList<QPair<QString, bool>> photos;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const TImageRow row = rows.Row(i);
        photos.append({row.DisplayPath(), row.Cells[CellResolution].trimmed() == QLatin1String("-")});
    }
    return photos;
}

/// Names on standard error every photo the job skipped without a protocol line (rename and report pass
/// over a photo without EXIF data silently), so that a script learns why it ended with 1.
void reportSkippedPhotos(const TJobResult& result, const QList<QPair<QString, bool>>& photos) {
    for (const TRowResult& row : result.Rows) {
        if (row.Outcome != TRowOutcome::Skipped || row.Row < 0 || row.Row >= photos.size()) {
            continue;
        }
        const auto& [path, withoutExif] = photos.at(row.Row);
        printLine(stderr, QStringLiteral("lumora-batch: übersprungen%1: %2")
                              .arg(withoutExif ? QStringLiteral(" (keine EXIF-Daten)") : QString(), path));
    }
}

/// Prints the runner's lines and errors as every command does; `jobError` is set by an error.
void connectOutput(TJobRunner& runner, bool& jobError) {
    QObject::connect(&runner, &TJobRunner::LineAdded, [](const QString& line) { printLine(stdout, line); });
    QObject::connect(&runner, &TJobRunner::ErrorOccurred, [&jobError](const QString& text) {
        jobError = true;
        printLine(stderr, QStringLiteral("lumora-batch: ") + text);
    });
}

/// Runs the job of the parsed command line: reads the photos, shows a dry run or runs the job with the
/// runner the window uses.
int runJob(const TJobKind& kind, const TBatchCommand& command, const TBatchInvocation& invocation,
           JobRequest request) {
    QString error;
    TImageListModel rows;
    if (command.ReadsPhotos) {
        if (invocation.Operands.empty()) {
            return usageError(QStringLiteral("kein PATH angegeben"));
        }
        if (!readPaths(invocation, rows, error)) {
            return usageError(error);
        }
    }
    const TSystemClock clock;
    if (invocation.DryRun) {
        QStringList lines;
        const bool clean = command.DryRun(request, rows, clock, &lines);
        for (const QString& line : lines) {
            printLine(stdout, line);
        }
        return clean ? ExitSuccess : ExitSomeFailed;
    }
    QString logFolder;
    if (kind.Journaled || kind.AlwaysSavesLog) {
        // A journaled job keeps its journal where the program's undo finds it; without it the job must not
        // start, since nothing it did could be undone. The undo reads journals only there.
        logFolder = dataLogFolder(error);
        if (logFolder.isEmpty()) {
            return refusal(error);
        }
    }
    if (command.BeforeRun && !command.BeforeRun(&request, logFolder, &error)) {
        return refusal(error);
    }
    std::atomic<bool> abortRequested = false;
    TJobRunner runner(clock, rows, abortRequested);
    RegisterStandardJobs(runner);
    runner.SetLogFolder(logFolder);
    bool jobError = false;
    connectOutput(runner, jobError);
    PrepareJob(runner, request, kind.HeaderLines(request, rows));
    const QList<QPair<QString, bool>> photos = shownPhotos(rows);
    runner.Start();
    if (runner.LastResult().Refused) {
        return ExitUsage;
    }
    reportSkippedPhotos(runner.LastResult(), photos);
    return jobExitCode(runner, jobError);
}

const TJobKind* kindNamed(const QString& name) {
    const QList<const TJobKind*>& kinds = StandardJobKinds();
    const auto found = std::find_if(kinds.begin(), kinds.end(), [&name](const TJobKind* kind) {
        return name == QLatin1String(kind->Name);
    });
    return found == kinds.end() ? nullptr : *found;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QList<QByteArray> arguments;
    for (int i = 1; i < argc; ++i) {
        arguments.append(QByteArray(argv[i]));
    }
    if (arguments.isEmpty()) {
        return usageError(QStringLiteral("kein Befehl angegeben"));
    }
    if (arguments.first() == "--help" || arguments.first() == "-h") {
        printUsage(stdout);
        return ExitSuccess;
    }
    const QString name = QString::fromLocal8Bit(arguments.first());
    const TJobKind* kind = kindNamed(name);
    if (kind == nullptr || !kind->Command) {
        return usageError(QStringLiteral("unbekannter Befehl ") + name);
    }
    TBatchInvocation invocation;
    const TBatchCommand command = kind->Command(invocation);
    QList<TBatchOption> options = command.Options;
    if (command.ReadsPhotos) {
        options += CommonBatchOptions(invocation);
    }
    QString error;
    switch (ParseBatchArguments(options, arguments.mid(1), &invocation.Operands, &error)) {
    case TBatchParse::HelpAsked:
        printUsage(stdout);
        return ExitSuccess;
    case TBatchParse::UsageError:
        return usageError(error);
    case TBatchParse::Run:
        break;
    }
    JobRequest request;
    if (!command.Finish(&request, &error)) {
        return usageError(error);
    }
    return runJob(*kind, command, invocation, std::move(request));
}
