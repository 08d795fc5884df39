// SPDX-License-Identifier: MIT
// lumora-batch: the batch jobs without a window, for scripts and servers. The same runner and engines
// as the job window; the protocol goes to standard output line by line, errors to standard error.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/StandardJobs.h"
#include "support/eFileTools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <atomic>
#include <cstdio>
#include <optional>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

const char UsageText[] =
    "Aufruf:\n"
    "  lumora-batch sort [--by exif|file] [--format FORMAT] [--maker-model-first] PATH...\n"
    "  lumora-batch report [--html] [--all-in-one NAME] [--output DIR] PATH...\n"
    "  lumora-batch --help\n"
    "\n"
    "PATH ist eine Bilddatei oder ein Ordner; Ordner werden mit allen Unterordnern eingelesen (*.jpg).\n"
    "sort:   verschiebt die Bilder in Datumsordner unter ihrem eigenen Ordner.\n"
    "        --by file (Dateidatum, Vorgabe) oder exif (Aufnahmedatum);\n"
    "        --format eines von: dd.mm.yyyy (Vorgabe), dd.mm.yy, ddmmyyyy, ddmmyy, yyyy.mm.dd, yy.mm.dd,\n"
    "        yyyymmdd, yymmdd, yyyyddmm, yyddmm;\n"
    "        --maker-model-first legt zuerst Ordner nach Hersteller und Modell an.\n"
    "report: schreibt EXIF-Berichte, als Text (Vorgabe) oder mit --html als HTML; einen je Bild neben dem\n"
    "        Bild oder in --output DIR, mit --all-in-one NAME einen fuer alle Bilder in --output DIR.\n"
    "\n"
    "Rueckgabe: 0 alles erledigt, 1 mindestens ein Bild fehlgeschlagen, 2 Aufruffehler.\n";

void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

int usageError(const QString& message) {
    printLine(stderr, QStringLiteral("lumora-batch: ") + message);
    std::fputs(UsageText, stderr);
    return ExitUsage;
}

/// The options of one command line after the subcommand, or the usage error's text.
struct TParsed {
    JobRequest Request;
    QStringList Header;
    QStringList Paths;
};

/// Takes the value behind an option; empty optional when there is none.
std::optional<QString> takeValue(const QStringList& args, qsizetype& i) {
    if (i + 1 >= args.size()) {
        return std::nullopt;
    }
    return args.at(++i);
}

std::optional<TParsed> parseSort(const QStringList& args, QString& error) {
    SortOptions options;
    TParsed parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--by")) {
            const auto value = takeValue(args, i);
            if (!value || (*value != QLatin1String("exif") && *value != QLatin1String("file"))) {
                error = QStringLiteral("--by erwartet exif oder file");
                return std::nullopt;
            }
            options.ByExifDate = *value == QLatin1String("exif");
        } else if (arg == QLatin1String("--format")) {
            const auto value = takeValue(args, i);
            if (!value || !SortDateFormats().contains(*value)) {
                error = QStringLiteral("--format erwartet eines der zehn Datumsformate");
                return std::nullopt;
            }
            options.DateFormat = *value;
        } else if (arg == QLatin1String("--maker-model-first")) {
            options.MakerModelFirst = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unbekannte Option ") + arg;
            return std::nullopt;
        } else {
            parsed.Paths << arg;
        }
    }
    parsed.Request = JobRequest(options);
    parsed.Header = SortHeaderLines(options);
    return parsed;
}

std::optional<TParsed> parseReport(const QStringList& args, QString& error) {
    ExifExportOptions options;
    TParsed parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--html")) {
            options.Html = true;
        } else if (arg == QLatin1String("--all-in-one")) {
            const auto value = takeValue(args, i);
            // A name, never a path: it must not lead the report out of its folder.
            if (!value || !IsSafeFolderName(value->trimmed()) || !IsValidFileName(value->trimmed())) {
                error = QStringLiteral("--all-in-one erwartet einen Dateinamen ohne Ordner");
                return std::nullopt;
            }
            options.AllInOne = true;
            options.CombinedFileName = *value;
        } else if (arg == QLatin1String("--output")) {
            const auto value = takeValue(args, i);
            if (!value || !FolderExists(*value)) {
                error = QStringLiteral("--output erwartet einen vorhandenen Ordner");
                return std::nullopt;
            }
            options.OutputFolder = QDir::toNativeSeparators(QFileInfo(*value).absoluteFilePath());
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unbekannte Option ") + arg;
            return std::nullopt;
        } else {
            parsed.Paths << arg;
        }
    }
    if (options.AllInOne && options.OutputFolder.isEmpty()) {
        error = QStringLiteral("--all-in-one braucht --output DIR");
        return std::nullopt;
    }
    parsed.Request = JobRequest(options);
    parsed.Header = ExifExportHeaderLines(options);
    return parsed;
}

/// Reads every PATH in as the window does: a folder recursively ("Ordner auswählen"), a file as one image.
bool readPaths(const QStringList& paths, TImageListModel& rows, QString& error) {
    for (const QString& path : paths) {
        const QFileInfo info(path);
        const QString absolute = QDir::toNativeSeparators(info.absoluteFilePath());
        if (info.isDir()) {
            std::atomic<bool> abort = false;
            TReadInObserver quiet;
            AddFolderImages(rows, absolute, abort, quiet);
        } else if (!info.exists() || !AddImageFile(rows, absolute)) {
            error = QStringLiteral("keine JPEG-Datei und kein Ordner: ") + path;
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(UsageText, stdout);
        return ExitSuccess;
    }
    if (args.isEmpty()) {
        return usageError(QStringLiteral("kein Befehl angegeben"));
    }
    const QString command = args.takeFirst();
    QString error;
    std::optional<TParsed> parsed;
    if (command == QLatin1String("sort")) {
        parsed = parseSort(args, error);
    } else if (command == QLatin1String("report")) {
        parsed = parseReport(args, error);
    } else {
        return usageError(QStringLiteral("unbekannter Befehl ") + command);
    }
    if (!parsed) {
        return usageError(error);
    }
    if (parsed->Paths.isEmpty()) {
        return usageError(QStringLiteral("kein PATH angegeben"));
    }

    TImageListModel rows;
    if (!readPaths(parsed->Paths, rows, error)) {
        return usageError(error);
    }
    const TSystemClock clock;
    std::atomic<bool> abortRequested = false;
    TJobRunner runner(clock, rows, abortRequested);
    RegisterStandardJobs(runner);
    QObject::connect(&runner, &TJobRunner::LineAdded, [](const QString& line) { printLine(stdout, line); });
    bool jobError = false;
    QObject::connect(&runner, &TJobRunner::ErrorOccurred, [&jobError](const QString& text) {
        jobError = true;
        printLine(stderr, QStringLiteral("lumora-batch: ") + text);
    });
    PrepareJob(runner, parsed->Request, parsed->Header);
    runner.Start();
    return jobError || runner.LastResult().AnyFailed() ? ExitSomeFailed : ExitSuccess;
}
