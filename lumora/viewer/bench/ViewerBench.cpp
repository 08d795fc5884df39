// SPDX-License-Identifier: MIT
// bench-viewer DIR [--width N --height N]: how long a step to the next photo takes in the photo viewer, for
// every *.jpg / *.jpeg below DIR in name order, with the pictures decoded ahead as the window does it
// (the next and the previous photo once a photo is shown), for a picture area of 1920x1080 unless given.
// Prints, after a line with the number of files and their average size:
//   step N ms median, M ms worst              the user looks at each photo until the decoding ahead is
//                                             done, then steps on (the usual case)
//   step without pause N ms median, M ms worst  the key held down: each step follows as soon as the
//                                             photo before is shown
//   decode N ms median, M ms worst            one photo decoded and fitted with nothing ahead (the
//                                             first photo the window opens with)
// A step's time runs from the key (Show) to the fitted picture drawn on a screen-sized picture, as the
// window draws it. Every file is read once before anything is timed (page cache).
#include "lumora/imaging/UprightDecoder.h"
#include "lumora/imaging/WholeFile.h"
#include "lumora/metadata/ImageFileKind.h"
#include "lumora/viewer/ViewerPictures.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

/// Runs the event loop until `done` holds; the loader's signals move it on.
template <typename TDone>
void runUntil(TViewerPictures& pictures, TDone done) {
    QEventLoop loop;
    const auto check = [&] {
        if (done()) {
            loop.quit();
        }
    };
    QObject::connect(&pictures, &TViewerPictures::Ready, &loop, check);
    QObject::connect(&pictures, &TViewerPictures::BecameIdle, &loop, check);
    if (!done()) {
        loop.exec();
    }
}

/// The time to show `file`, in milliseconds: at once when it was decoded ahead, else after its decode; then
/// drawn centred on a screen of the box's size, as the window's picture area draws it.
double showTime(TViewerPictures& pictures, const fs::path& file, int* failures) {
    QElapsedTimer timer;
    timer.start();
    QImage picture;
    QString error;
    bool shown = pictures.Show(file, &picture, &error);
    runUntil(pictures, [&] { return shown || (shown = pictures.Show(file, &picture, &error)); });
    *failures += picture.isNull() ? 1 : 0;
    QImage screen(pictures.Box(), QImage::Format_RGB32);
    {
        QPainter painter(&screen);
        painter.fillRect(screen.rect(), Qt::black);
        QRect place(QPoint(), picture.size());
        place.moveCenter(screen.rect().center());
        painter.drawImage(place, picture);
    }
    const double milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return milliseconds;
}

void prefetchAround(TViewerPictures& pictures, const std::vector<fs::path>& files, std::size_t i) {
    std::vector<fs::path> ahead;
    if (i + 1 < files.size()) {
        ahead.push_back(files[i + 1]);
    }
    if (i > 0) {
        ahead.push_back(files[i - 1]);
    }
    pictures.Prefetch(ahead);
}

void printFigures(const char* name, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%s %.0f ms median, %.0f ms worst\n", name, times[times.size() / 2], times.back());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QSize box(1920, 1080);
    bool usage = args.size() < 2;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (i + 1 < args.size() && args.at(i) == QLatin1String("--width")) {
            box.setWidth(args.at(++i).toInt());
        } else if (i + 1 < args.size() && args.at(i) == QLatin1String("--height")) {
            box.setHeight(args.at(++i).toInt());
        } else {
            usage = true;
        }
    }
    if (usage || box.isEmpty()) {
        std::fprintf(stderr, "usage: bench-viewer DIR [--width N] [--height N]\n");
        return 2;
    }
    const std::vector<fs::path> files = JpegFilesBelow(fs::path(argv[1]));
    if (files.size() < 2) {
        std::fprintf(stderr, "fewer than two *.jpg below %s\n", argv[1]);
        return 1;
    }
    double pixels = 0;
    for (const fs::path& file : files) {
        std::string bytes;
        TJpegFacts facts;
        if (ReadWholeFile(file, &bytes, nullptr) && ReadJpegFacts(bytes, &facts)) {
            pixels += static_cast<double>(facts.Stored.width()) * facts.Stored.height();
        }
    }
    std::printf("%zu files, %.1f megapixels on average, picture area %dx%d\n", files.size(),
                pixels / 1e6 / static_cast<double>(files.size()), box.width(), box.height());

    int failures = 0;
    constexpr std::size_t kCache = 160u * 1024 * 1024; // as the window keeps
    constexpr int kThreads = 2;
    {
        std::vector<double> decode;
        for (const fs::path& file : files) {
            TViewerPictures cold(kCache, kThreads);
            cold.SetBox(box);
            decode.push_back(showTime(cold, file, &failures));
        }
        TViewerPictures pictures(kCache, kThreads);
        pictures.SetBox(box);
        std::vector<double> looked;
        showTime(pictures, files[0], &failures);
        prefetchAround(pictures, files, 0);
        for (std::size_t i = 1; i < files.size(); ++i) {
            runUntil(pictures, [&] { return pictures.Idle(); });
            looked.push_back(showTime(pictures, files[i], &failures));
            prefetchAround(pictures, files, i);
        }
        TViewerPictures held(kCache, kThreads);
        held.SetBox(box);
        std::vector<double> rushed;
        showTime(held, files[0], &failures);
        prefetchAround(held, files, 0);
        for (std::size_t i = 1; i < files.size(); ++i) {
            rushed.push_back(showTime(held, files[i], &failures));
            prefetchAround(held, files, i);
        }
        printFigures("step", looked);
        printFigures("step without pause", rushed);
        printFigures("decode", decode);
    }
    if (failures > 0) {
        std::printf("%d pictures could not be shown\n", failures);
        return 1;
    }
    return 0;
}
