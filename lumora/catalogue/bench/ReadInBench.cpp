// SPDX-License-Identifier: MIT
// bench-readin DIR: after one untimed pass, reads DIR in as "Ordner auswählen" does (scanner, metadata
// reader, list model, batched insertion, event pumping) and prints "readin N files/s" as its last line.
// bench-readin --make-tree DIR [COUNT]: fills DIR with COUNT (10000) copies of the test photos, 100 per
// folder, as the input of this benchmark and of the metadata benchmark.

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/SearchTool.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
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

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--make-tree")) {
        return makeTree(args.at(2), args.size() >= 4 ? args.at(3).toInt() : 10'000);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench-readin DIR | bench-readin --make-tree DIR [COUNT]\n");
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
    TImageListModel model;
    TPumpingObserver observer;
    QElapsedTimer timer;
    timer.start();
    const int rows = AddFolderImages(model, args.at(1), abortRequested, observer);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("rows %d, batches %d, event rounds %d, %.3f s\n", rows, observer.mBatches, observer.mPumps,
                seconds);
    std::printf("readin %d files/s\n", seconds > 0 ? static_cast<int>(rows / seconds) : 0);
    return rows > 0 ? 0 : 1;
}
