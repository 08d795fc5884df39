// SPDX-License-Identifier: MIT
// bench-readin DIR: after one untimed pass, reads DIR in as "Ordner auswählen" does (scanner, metadata
// reader, list model, batched insertion, event pumping), once with one reading thread ("single-thread
// readin N files/s") and once with one per core, and prints "readin N files/s" as its last line.
// bench-readin --cache DIR: reads DIR in twice with a new metadata cache and prints "first readin N files/s",
// "second readin N files/s" and "file reads N" (the files the second read-in read), beside "find N files/s"
// of a bare directory walk (find -printf) over the same tree.
// bench-readin --make-tree DIR [COUNT]: fills DIR with COUNT (10000) copies of the test photos, 100 per
// folder, as the input of this benchmark and of the metadata benchmark.

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/MetadataCache.h"
#include "lumora/catalogue/SearchTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

int makeTree(const QString& target, int count) {
    QStringList sources;
    QDirIterator photos(QStringLiteral(LUMORA_TESTDATA_DIR "/photos"), {QStringLiteral("*.jpg")}, QDir::Files,
                        QDirIterator::Subdirectories);
    while (photos.hasNext()) {
        sources.append(photos.next());
    }
    sources.sort();
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no test photos found\n");
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/d%2/").arg(target).arg(i / 100, 3, 10, QLatin1Char('0'));
        if (i % 100 == 0 && !QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
            return 1;
        }
        const QString source = sources.at(i % sources.size());
        const QString name =
            QStringLiteral("%1_%2").arg(i, 5, 10, QLatin1Char('0')).arg(QFileInfo(source).fileName());
        if (!QFile::exists(folder + name) && !QFile::copy(source, folder + name)) {
            std::fprintf(stderr, "cannot copy to %s\n", qPrintable(folder + name));
            return 1;
        }
    }
    std::printf("%d files in %s\n", count, qPrintable(target));
    return 0;
}

/// Pumps events as the window does, so their cost is part of the figure.
class TPumpingObserver final : public TReadInObserver {
public:
    void ProcessEvents(int) override {
        QCoreApplication::processEvents();
        ++mPumps;
    }
    void RowsAdded(int) override { ++mBatches; }
    int mPumps = 0;
    int mBatches = 0;
};

struct TReadInRun {
    int Rows = 0;
    int Batches = 0;
    int Pumps = 0;
    double Seconds = 0;
    int FilesPerSecond() const { return Seconds > 0 ? static_cast<int>(Rows / Seconds) : 0; }
};

/// One timed read-in of `folder` with `workers` reading threads (0: one per core).
TReadInRun timedReadIn(const QString& folder, int workers, TMetadataCache* cache = nullptr) {
    std::atomic<bool> abortRequested = false;
    TImageListModel model;
    TPumpingObserver observer;
    TReadInPacing pacing;
    pacing.Workers = workers;
    pacing.Cache = cache;
    QElapsedTimer timer;
    timer.start();
    TReadInRun run;
    run.Rows = AddFolderImages(model, folder, abortRequested, observer, pacing);
    run.Seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    run.Batches = observer.mBatches;
    run.Pumps = observer.mPumps;
    return run;
}

/// The two read-ins with a new cache, and the bare walk beside them.
int cachedReadIns(const QString& folder) {
    const QTemporaryDir cacheFolder;
    QString message;
    const std::unique_ptr<TMetadataCache> cache = TMetadataCache::Open(
        cacheFolder.filePath(QStringLiteral("metadaten.sqlite")).toStdString(), &message);
    if (!cache) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }
    QElapsedTimer walkTimer;
    walkTimer.start();
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {folder, QStringLiteral("-type"), QStringLiteral("f"),
                                        QStringLiteral("-printf"), QStringLiteral("%s %T@ %p\n")});
    find.waitForFinished(-1);
    const double walkSeconds = static_cast<double>(walkTimer.nsecsElapsed()) / 1e9;

    const TReadInRun first = timedReadIn(folder, 0, cache.get());
    std::printf("first readin %d files/s (%d rows, %.3f s)\n", first.FilesPerSecond(), first.Rows,
                first.Seconds);
    const long long readBefore = cache->Misses();
    const TReadInRun second = timedReadIn(folder, 0, cache.get());
    std::printf("find %d files/s\n", walkSeconds > 0 ? static_cast<int>(first.Rows / walkSeconds) : 0);
    std::printf("second readin %d files/s (%d rows, %.3f s)\n", second.FilesPerSecond(), second.Rows,
                second.Seconds);
    std::printf("file reads %lld\n", cache->Misses() - readBefore);
    return second.Rows > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--make-tree")) {
        return makeTree(args.at(2), args.size() >= 4 ? args.at(3).toInt() : 10'000);
    }
    if (args.size() == 3 && args.at(1) == QLatin1String("--cache")) {
        return cachedReadIns(args.at(2));
    }
    if (args.size() != 2) {
        std::fprintf(
            stderr,
            "usage: bench-readin DIR | bench-readin --cache DIR | bench-readin --make-tree DIR [COUNT]\n");
        return 2;
    }
    QElapsedTimer searchTimer;
    searchTimer.start();
    TSearchTool scanner;
    scanner.Search(args.at(1), QStringLiteral("*.jpg"), true);
    std::printf("search %d files in %.3f s\n", scanner.FoundCount(),
                static_cast<double>(searchTimer.nsecsElapsed()) / 1e9);

    std::atomic<bool> abortRequested = false;
    {
        // Warm cache, as the metadata benchmark measures: one untimed read-in first.
        TImageListModel warmUp;
        TReadInObserver quiet;
        AddFolderImages(warmUp, args.at(1), abortRequested, quiet);
    }
    // The same read-in with one reading thread first, so the gain of the worker pool shows side by side.
    const TReadInRun single = timedReadIn(args.at(1), 1);
    std::printf("single-thread readin %d files/s\n", single.FilesPerSecond());
    const TReadInRun run = timedReadIn(args.at(1), 0);
    std::printf("rows %d, batches %d, event rounds %d, %.3f s\n", run.Rows, run.Batches, run.Pumps,
                run.Seconds);
    std::printf("readin %d files/s\n", run.FilesPerSecond());
    return run.Rows > 0 ? 0 : 1;
}
