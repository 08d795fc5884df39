// SPDX-License-Identifier: MIT
// bench-jobs DIR: the combined HTML report and the sort over every *.jpg below DIR, run on demand.
// The sort works on a copy of the tree made of hard links next to DIR (nothing in DIR moves); the copy is
// removed at the end. Prints "report N files/s" and "sort N files/s", and the peak memory. When exiv2 is
// installed, `exiv2 -pa` prints every tag of the files the report took (a few hundred per run, its output
// to a file as the report's), and "exiv2 -pa N files/s" and the report's lead over it follow the report's
// line, by the clock and by processor time (the report's own, exiv2's of its ended runs).
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/bench/ProcessTimes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

/// Reads the tree in as "Ordner auswählen" does.
void readIn(TImageListModel& rows, const QString& folder) {
    std::atomic<bool> abort = false;
    TReadInObserver quiet;
    AddFolderImages(rows, folder, abort, quiet);
}

/// Mirrors every folder and links every *.jpg of `from` into `to`; the number of files linked.
int linkTree(const QString& from, const QString& to) {
    int linked = 0;
    QDirIterator it(from, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        QDir().mkpath(QFileInfo(target).path());
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0) {
            ++linked;
        }
    }
    return linked;
}

double perSecond(int files, qint64 milliseconds) {
    return milliseconds > 0 ? files * 1000.0 / static_cast<double>(milliseconds) : 0.0;
}

struct TRun {
    double Seconds = 0;
    double ProcessorSeconds = 0;
};

/// `exiv2 -pa` over the files, a few hundred per run, its output appended to one file; empty when exiv2
/// is not installed or a run cannot start.
std::optional<TRun> runExiv2(const QStringList& files, const QString& outputFile) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("exiv2"));
    if (program.isEmpty()) {
        return std::nullopt;
    }
    constexpr qsizetype batch = 400;
    QElapsedTimer timer;
    timer.start();
    const double processorStart = ProcessorSeconds(RUSAGE_CHILDREN);
    for (qsizetype first = 0; first < files.size(); first += batch) {
        QProcess exiv2;
        exiv2.setProgram(program);
        exiv2.setArguments(QStringList{QStringLiteral("-pa")} + files.mid(first, batch));
        exiv2.setStandardOutputFile(outputFile, QIODevice::Append);
        exiv2.setStandardErrorFile(QProcess::nullDevice());
        exiv2.start();
        if (!exiv2.waitForFinished(-1) || exiv2.exitStatus() != QProcess::NormalExit) {
            return std::nullopt;
        }
    }
    return TRun{static_cast<double>(timer.nsecsElapsed()) / 1e9,
                ProcessorSeconds(RUSAGE_CHILDREN) - processorStart};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 2 || !QFileInfo(QString::fromLocal8Bit(argv[1])).isDir()) {
        std::fprintf(stderr, "usage: bench-jobs DIR\n");
        return 2;
    }
    const QString folder = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const TSystemClock clock;
    std::atomic<bool> abortRequested = false;

    // The combined HTML report, streamed to a file outside DIR.
    {
        TImageListModel rows;
        readIn(rows, folder);
        QTemporaryDir output;
        TJobRunner runner(clock, rows, abortRequested);
        RegisterStandardJobs(runner);
        PrepareJob(runner,
                   JobRequest(ExifExportOptions{true, true, QStringLiteral("alle.html"), output.path()}), {});
        QElapsedTimer timer;
        timer.start();
        const double processorStart = ProcessorSeconds();
        runner.Start();
        const qint64 elapsed = timer.elapsed();
        const double processor = ProcessorSeconds() - processorStart;
        const int files = runner.LastResult().Count(TRowOutcome::Done);
        std::printf("report %.0f files/s (%d files in %.2f s, report %.0f MB, peak memory %ld MB)\n",
                    perSecond(files, elapsed), files, elapsed / 1000.0,
                    QFileInfo(output.filePath(QStringLiteral("alle.html"))).size() / 1e6, peakMegabytes());

        QStringList reported;
        for (const TRowResult& row : runner.LastResult().Rows) {
            if (row.Outcome == TRowOutcome::Done) {
                reported.append(QFile::decodeName(rows.Row(row.Row).RealPath().c_str()));
            }
        }
        const QString exiv2Output = output.filePath(QStringLiteral("exiv2.txt"));
        if (const std::optional<TRun> exiv2 = runExiv2(reported, exiv2Output)) {
            const double exiv2Rate = reported.size() / exiv2->Seconds;
            std::printf("exiv2 -pa %.0f files/s (%lld files in %.2f s, output %.0f MB)\n", exiv2Rate,
                        static_cast<long long>(reported.size()), exiv2->Seconds,
                        QFileInfo(exiv2Output).size() / 1e6);
            std::printf(
                "report/exiv2 %.1fx by the clock, %.1fx by processor time (report %.2f s, exiv2 %.2f s)\n",
                perSecond(files, elapsed) / exiv2Rate,
                (files / processor) / (reported.size() / exiv2->ProcessorSeconds), processor,
                exiv2->ProcessorSeconds);
        } else {
            std::printf("exiv2 -pa: not installed or failed, no comparison\n");
        }
    }

    // The sort, on a hard-linked copy of the tree beside DIR (same file system, so the moves are renames).
    {
        QTemporaryDir copy(QFileInfo(folder).path() + QStringLiteral("/bench-jobs-XXXXXX"));
        if (!copy.isValid()) {
            std::fprintf(stderr, "bench-jobs: no copy beside %s\n", qPrintable(folder));
            return 1;
        }
        linkTree(folder, copy.path());
        TImageListModel rows;
        readIn(rows, copy.path());
        TJobRunner runner(clock, rows, abortRequested);
        RegisterStandardJobs(runner);
        PrepareJob(runner, JobRequest(SortOptions{true, QStringLiteral("yyyymmdd"), true}), {});
        QElapsedTimer timer;
        timer.start();
        runner.Start();
        const qint64 elapsed = timer.elapsed();
        const int files = runner.LastResult().Count(TRowOutcome::Done);
        std::printf("sort %.0f files/s (%d files in %.2f s, %d failed, %lld folders created)\n",
                    perSecond(files, elapsed), files, elapsed / 1000.0,
                    runner.LastResult().Count(TRowOutcome::Failed),
                    static_cast<long long>(runner.LastResult().CreatedFolders.size()));
    }
    return 0;
}
