// SPDX-License-Identifier: MIT
// bench-jobs DIR: the combined HTML report and the sort over every *.jpg below DIR, run on demand.
// The sort works on a copy of the tree made of hard links next to DIR (nothing in DIR moves); the copy is
// removed at the end. Prints "report N files/s" and "sort N files/s", and the peak memory.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/StandardJobs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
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
        runner.Start();
        const qint64 elapsed = timer.elapsed();
        const int files = runner.LastResult().Count(TRowOutcome::Done);
        std::printf("report %.0f files/s (%d files in %.2f s, report %.0f MB, peak memory %ld MB)\n",
                    perSecond(files, elapsed), files, elapsed / 1000.0,
                    QFileInfo(output.filePath(QStringLiteral("alle.html"))).size() / 1e6, peakMegabytes());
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
