// SPDX-License-Identifier: MIT
// bench-thumbnails DIR [--size N] [--memory-mb N] [--no-exif]: thumbnails of every *.jpg / *.jpeg below DIR,
// as the list will ask for them (long side N, 128 unless given). Prints, after a line with the number of
// files:
//   exif-thumbnails N files/s     the camera's EXIF thumbnail, for the files that have one large enough
//   decoded-thumbnails N files/s  decoded at a reduced scale from the photo (no EXIF thumbnail used, nothing
//                                 written to the shared cache)
//   djpeg N files/s               `djpeg -scale 1/8 -outfile /dev/null FILE` on the same files, as the
//                                 figure to beat (libjpeg-turbo-progs)
//   peak N MB                     the process's peak memory after every file's thumbnail was made once
//                                 through the provider with all sources and its memory cache bounded to
//                                 --memory-mb (64), by as many worker threads as the machine has cores, as
//                                 the list will; decoded thumbnails go into a shared cache in a temporary
//                                 folder, never the user's. With --no-exif that pass decodes every photo.
// Every file is read once before anything is timed, so all sides find them in the page cache; decoding and
// djpeg take turns file by file, so a change of load during the run weighs on both alike. Rates are
// wall-clock files per second.
#include "lumora/imaging/ThumbnailProvider.h"
#include "lumora/metadata/ImageFileKind.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

bool runDjpeg(const fs::path& file) {
    const std::string path = file.native();
    char program[] = "djpeg";
    char scale[] = "-scale";
    char eighth[] = "1/8";
    char outfile[] = "-outfile";
    char devnull[] = "/dev/null";
    char* argv[] = {program, scale, eighth, outfile, devnull, const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        return false;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

/// Seconds summed over the timed stretches.
class TStopwatch {
public:
    void Start() { mTimer.start(); }
    void Stop() { mSeconds += static_cast<double>(mTimer.nsecsElapsed()) / 1e9; }
    [[nodiscard]] double Seconds() const { return mSeconds; }

private:
    QElapsedTimer mTimer;
    double mSeconds = 0;
};

/// Every file's thumbnail once, by `threads` workers taking the next file in turn.
int makeAll(TThumbnailProvider& provider, const std::vector<fs::path>& files, int size, int threads) {
    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < files.size(); i = next++) {
                QImage thumbnail;
                if (!provider.Thumbnail(files[i], size, &thumbnail, nullptr)) {
                    ++failures;
                }
            }
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    return failures;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int size = 128;
    int memoryMegabytes = 64;
    bool listUsesExif = true;
    bool usage = args.size() < 2;
    for (qsizetype i = 2; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--no-exif")) {
            listUsesExif = false;
        } else if (i + 1 < args.size() && args.at(i) == QLatin1String("--size")) {
            size = args.at(++i).toInt();
        } else if (i + 1 < args.size() && args.at(i) == QLatin1String("--memory-mb")) {
            memoryMegabytes = args.at(++i).toInt();
        } else {
            usage = true;
        }
    }
    if (usage || size <= 0 || memoryMegabytes <= 0) {
        std::fprintf(stderr, "usage: bench-thumbnails DIR [--size N] [--memory-mb N] [--no-exif]\n");
        return 2;
    }
    const std::vector<fs::path> files = JpegFilesBelow(fs::path(argv[1]));
    if (files.empty()) {
        std::fprintf(stderr, "no *.jpg below %s\n", argv[1]);
        return 1;
    }
    std::uintmax_t bytes = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        bytes += static_cast<std::uintmax_t>(std::distance(std::istreambuf_iterator<char>(in), {}));
    }
    std::printf("%zu files, %.1f MB, thumbnails of %d pixels\n", files.size(),
                static_cast<double>(bytes) / 1e6, size);

    // First, while nothing else has used memory yet: every thumbnail once, as the list makes them.
    const QTemporaryDir cacheFolder;
    TThumbnailSettings listSettings;
    listSettings.CacheRoot = fs::path(cacheFolder.path().toStdString()) / "thumbnails";
    listSettings.MemoryBytes = static_cast<std::size_t>(memoryMegabytes) * 1024 * 1024;
    if (!listUsesExif) {
        listSettings.Sources = thumbFromCache | thumbFromPhoto;
    }
    TThumbnailProvider list(listSettings);
    const int listFailures = makeAll(list, files, size, std::max(1, QThread::idealThreadCount()));
    const double peak = peakMegabytes();

    // The camera's thumbnails, for the files that have one large enough.
    TThumbnailSettings exifOnly;
    exifOnly.Sources = thumbFromExif;
    exifOnly.MemoryBytes = 0;
    TThumbnailProvider exif(exifOnly);
    std::vector<fs::path> withThumbnail;
    for (const fs::path& file : files) {
        QImage thumbnail;
        if (exif.Thumbnail(file, size, &thumbnail, nullptr)) {
            withThumbnail.push_back(file);
        }
    }
    TStopwatch exifTime;
    exifTime.Start();
    for (const fs::path& file : withThumbnail) {
        QImage thumbnail;
        exif.Thumbnail(file, size, &thumbnail, nullptr);
    }
    exifTime.Stop();

    TThumbnailSettings photoOnly;
    photoOnly.Sources = thumbFromPhoto;
    photoOnly.StoreDecoded = false;
    photoOnly.MemoryBytes = 0;
    TThumbnailProvider decoder(photoOnly);
    TStopwatch decodeTime;
    TStopwatch djpegTime;
    int decodeFailures = 0;
    int djpegFailures = 0;
    for (const fs::path& file : files) {
        djpegTime.Start();
        djpegFailures += runDjpeg(file) ? 0 : 1;
        djpegTime.Stop();
        decodeTime.Start();
        QImage thumbnail;
        decodeFailures += decoder.Thumbnail(file, size, &thumbnail, nullptr) ? 0 : 1;
        decodeTime.Stop();
    }

    const double count = static_cast<double>(files.size());
    if (withThumbnail.empty()) {
        std::printf("exif-thumbnails: no file has one of %d pixels\n", size);
    } else {
        std::printf("exif-thumbnails %.1f files/s (%zu files)\n",
                    static_cast<double>(withThumbnail.size()) / exifTime.Seconds(), withThumbnail.size());
    }
    std::printf("decoded-thumbnails %.1f files/s\n", count / decodeTime.Seconds());
    if (static_cast<std::size_t>(djpegFailures) == files.size()) {
        std::printf("djpeg: not available (Debian package libjpeg-turbo-progs)\n");
    } else {
        std::printf("djpeg %.1f files/s%s\n", count / djpegTime.Seconds(),
                    djpegFailures > 0 ? " (some failed)" : "");
    }
    std::printf("peak %.0f MB (memory cache bounded to %d MB%s)\n", peak, memoryMegabytes,
                listUsesExif ? "" : ", every photo decoded");
    if (decodeFailures > 0 || listFailures > 0) {
        std::printf("%d files could not be read\n", std::max(decodeFailures, listFailures));
        return 1;
    }
    return 0;
}
