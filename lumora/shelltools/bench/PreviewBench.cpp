// SPDX-License-Identifier: MIT
// bench-preview DIR: loads every *.jpg below DIR into a preview picture of the mini preview's size
// (175 x 172, fitted) as the preview window does, and prints "preview N files/s" as its last line. In the
// same run it starts `djpeg -scale 1/8 -outfile /dev/null FILE` for each file (libjpeg-turbo-progs) and
// prints its rate before, as the figure to beat: wall-clock files per second, and files per CPU second
// (for djpeg the child's CPU time). The two take turns file by file; one untimed pass reads every file
// first.
// bench-preview --make-photos DIR [COUNT]: writes COUNT (20) photo-like 6000 x 4000 JPEG files into DIR.

#include "lumora/metadata/ImageFileKind.h"
#include "lumora/shelltools/PreviewPicture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const QSize kPreviewBox(175, 172);

/// Smooth shapes under fine grain, so the files compress like camera photos (about 10 MB each).
QImage makePhoto(int index) {
    QImage image(6000, 4000, QImage::Format_RGB32);
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(index) * 7919u;
    const auto grain = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<int>(state % 25) - 12;
    };
    const double phase = index * 0.7;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double wave = std::sin(x / 310.0 + phase) * std::cos(y / 170.0 - phase);
            const int r = static_cast<int>(120 + 90 * wave + x / 100) + grain();
            const int g = static_cast<int>(110 + 70 * std::sin((x + y) / 500.0 + phase)) + grain();
            const int b = static_cast<int>(90 + y / 40) + grain();
            line[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return image;
}

int makePhotos(const QString& target, int count) {
    if (!QDir().mkpath(target)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(target));
        return 1;
    }
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(target).arg(i + 1, 4, 10, QLatin1Char('0'));
        if (QFile::exists(path)) {
            continue;
        }
        if (!makePhoto(i).save(path, "JPEG", 92)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}

/// Every *.jpg below `folder`, by the real bytes of its path, sorted.

/// Runs djpeg on one file and waits for it; false when it could not run or failed.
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

/// CPU seconds of this process and of its finished children so far.
double cpuSeconds() {
    const auto sum = [](const rusage& usage) {
        return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    };
    rusage self{};
    rusage children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    return sum(self) + sum(children);
}

/// Wall and CPU seconds summed over the timed stretches.
struct TTimes {
    void Start() {
        mTimer.start();
        mCpuStart = cpuSeconds();
    }
    void Stop() {
        mWall += static_cast<double>(mTimer.nsecsElapsed()) / 1e9;
        mCpu += cpuSeconds() - mCpuStart;
    }
    QElapsedTimer mTimer;
    double mCpuStart = 0;
    double mWall = 0;
    double mCpu = 0;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1) == QLatin1String("--make-photos")) {
        return makePhotos(args.at(2), args.size() >= 4 ? args.at(3).toInt() : 20);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: bench-preview DIR | bench-preview --make-photos DIR [COUNT]\n");
        return 2;
    }
    const std::vector<fs::path> files = JpegFilesBelow(fs::path(argv[1]));
    if (files.empty()) {
        std::fprintf(stderr, "no *.jpg below %s\n", argv[1]);
        return 1;
    }
    // The untimed pass: every file read once, so both sides find them in the page cache.
    std::uintmax_t bytes = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        bytes += static_cast<std::uintmax_t>(std::distance(std::istreambuf_iterator<char>(in), {}));
    }
    std::printf("%zu files, %.1f MB\n", files.size(), static_cast<double>(bytes) / 1e6);

    // Each file goes to djpeg and to the preview one after the other, so a change of load on the machine
    // during the run weighs on both alike. CPU time (djpeg's as a child process) is less sensitive still.
    TTimes djpeg;
    TTimes preview;
    int djpegFailures = 0;
    int failures = 0;
    for (const fs::path& file : files) {
        djpeg.Start();
        djpegFailures += runDjpeg(file) ? 0 : 1;
        djpeg.Stop();
        preview.Start();
        QImage picture;
        if (!LoadPreviewPicture(file, kPreviewBox, &picture, nullptr) ||
            FitPicture(picture, kPreviewBox).isNull()) {
            ++failures;
        }
        preview.Stop();
    }
    const double count = static_cast<double>(files.size());
    if (static_cast<std::size_t>(djpegFailures) == files.size()) {
        std::printf("djpeg: not available (Debian package libjpeg-turbo-progs)\n");
    } else {
        std::printf("djpeg -scale 1/8 %.1f files/s (%.1f per CPU second)%s\n", count / djpeg.mWall,
                    count / djpeg.mCpu, djpegFailures > 0 ? ", some failed" : "");
    }
    if (failures > 0) {
        std::printf("%d files could not be read\n", failures);
    }
    std::printf("preview %.1f files/s (%.1f per CPU second)\n", count / preview.mWall, count / preview.mCpu);
    return failures > 0 ? 1 : 0;
}
