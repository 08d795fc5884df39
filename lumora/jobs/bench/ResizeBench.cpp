// SPDX-License-Identifier: MIT
// bench-resize DIR [--limit N]: fits copies of every *.jpg below DIR into 1024x768 at quality 90 with the
// rename job's ResizeImage and prints "resize N files/s"; then runs
//   vips thumbnail IN 'OUT[Q=90]' 1024 --height 768 --size down --no-rotate
// on the same files (one process per file, as a user's script would) and prints its rate and the ratio.
// bench-resize --make DIR N: writes N photos of 6000x4000 pixels with fine detail into DIR first.
#include "lumora/jobs/ResizeImage.h"
#include "lumora/metadata/ImageFileKind.h"
#include "lumora/metadata/JpegImage.h"
#include "support/FileWriter.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <turbojpeg.h>
#include <vector>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

/// A 6000x4000 picture with detail a photo has (gradients, edges, grain), so the decoder works as hard.
bool makePhoto(const fs::path& file, unsigned seed) {
    // The buffer holds interleaved RGB, 3 bytes per pixel: 6000 * 4000 * 3 = 72,000,000 bytes. The
    // product is formed in std::size_t.
    constexpr int width = 6000;
    constexpr int height = 4000;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    // Each photo is seeded with its own number, so the files differ from one another, and the same
    // seed always gives the same picture.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-12, 12);
    // The phase shifts the sine/cosine wave per seed, so the gradients differ between photos as
    // well as the grain.
    const double phase = seed * 0.7;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The wave lies in [-1, 1] and adds up to ±80 to every channel, giving smooth
            // gradients across the frame.
            const double wave = std::sin(x * 0.013 + phase) * std::cos(y * 0.021 - phase);
            // This checkerboard of 97x61 pixel blocks adds ±30, so every block border is a hard
            // edge for the encoder and decoder.
            const int edge = ((x / 97) + (y / 61)) % 2 == 0 ? 30 : -30;
            for (int c = 0; c < 3; ++c) {
                // A worked value: wave 0.5, edge +30, channel 2, grain -5 gives 128 + 40 + 30 + 30
                // - 5 = 223. The highest sum is 128 + 80 + 30 + 30 + 12 = 280, so the clamp below
                // is needed at the top. The lowest is 128 - 80 - 30 + 0 - 12 = 6.
                const int value = 128 + static_cast<int>(80 * wave) + edge + c * 15 + grain(random);
                // This is a row-major index into the interleaved buffer: the pixel (x, y) starts
                // at (y * width + x) * 3.
                pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<unsigned char>(std::clamp(value, 0, 255));
            }
        }
    }
    // The compressor is used only once, for this one photo.
    tjhandle handle = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // A pitch of 0 lets TurboJPEG take width * 3 as the row length. Because jpeg starts as null,
    // TurboJPEG allocates the output buffer itself. The photo is encoded with 4:2:0 subsampling at
    // quality 92. If no handle could be made, the && skips compression.
    const bool encoded = handle != nullptr && tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB,
                                                          &jpeg, &size, TJSAMP_420, 92, 0) == 0;
    QString error;
    // The file is written only when encoding succeeded, so a failed encode never leaves a file
    // behind.
    const bool written =
        encoded &&
        WriteWholeFile(
            file, QByteArrayView(reinterpret_cast<const char*>(jpeg), static_cast<qsizetype>(size)), &error);
    // The JPEG buffer and the handle are released on both the success and failure paths, before
    // the result is returned.
    tjFree(jpeg);
    tjDestroy(handle);
    return written;
}

// Files are kept in the order JpegFilesBelow returns them, and only the first `limit` of them.
std::vector<fs::path> jpegsBelow(const fs::path& folder, std::size_t limit) {
    std::vector<fs::path> files = JpegFilesBelow(folder);
    // The default limit of SIZE_MAX keeps every file found.
    if (files.size() > limit) {
        files.resize(limit);
    }
    return files;
}

double secondsSince(TClock::time_point start) {
    return std::chrono::duration<double>(TClock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // mid(1) drops the program name, so arguments[0] is the first word the user typed.
    const QStringList arguments = application.arguments().mid(1);
    // The make mode applies only to exactly three words starting with --make. Any other shape
    // falls through to the benchmark.
    if (arguments.size() == 3 && arguments[0] == QLatin1String("--make")) {
        const fs::path folder = NativePath(arguments[1]);
        fs::create_directories(folder);
        // toInt gives 0 for text that is not a number. The loop then makes nothing, and the
        // program still reports 0 photos made.
        const int count = arguments[2].toInt();
        for (int i = 0; i < count; ++i) {
            char name[32];
            // The names run IMG_0001.jpg, IMG_0002.jpg and so on, and photo i + 1 also gets seed i
            // + 1.
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", i + 1);
            if (!makePhoto(folder / name, static_cast<unsigned>(i + 1))) {
                std::fprintf(stderr, "bench-resize: %s could not be made\n", name);
                return 1;
            }
        }
        std::printf("made %d photos of 6000x4000 in %s\n", count, folder.c_str());
        return 0;
    }
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench-resize DIR [--limit N] | bench-resize --make DIR N\n");
        return 2;
    }
    // SIZE_MAX stands for "no limit".
    std::size_t limit = SIZE_MAX;
    // --limit is read only as the second and third words. With any other layout, every file is
    // benchmarked. An unparsable number gives 0, which empties the list and ends with the "no
    // *.jpg" error.
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--limit")) {
        limit = static_cast<std::size_t>(arguments[2].toULongLong());
    }
    const std::vector<fs::path> originals = jpegsBelow(NativePath(arguments[0]), limit);
    if (originals.empty()) {
        std::fprintf(stderr, "bench-resize: no *.jpg below %s\n", qPrintable(arguments[0]));
        return 1;
    }
    // QTemporaryDir removes the working folder, with the copies and the vips outputs, when main
    // returns.
    QTemporaryDir work;
    const fs::path copies = NativePath(work.path()) / "copies";
    const fs::path vipsOut = NativePath(work.path()) / "vips";
    fs::create_directories(copies);
    fs::create_directories(vipsOut);
    std::vector<fs::path> targets;
    for (std::size_t i = 0; i < originals.size(); ++i) {
        // Copies are named by their index, so images with the same name from different subfolders
        // cannot collide. ResizeImage works on these copies, which leaves the originals as the
        // vips input.
        const fs::path copy = copies / (std::to_string(i) + ".jpg");
        fs::copy_file(originals[i], copy);
        targets.push_back(copy);
    }
    // Both read the same files from the page cache.
    for (const fs::path& file : originals) {
        // Each original is decoded once before any timing starts. Neither timed run then pays for
        // the first disk read.
        TJpegImage warm;
        (void)warm.LoadFromFile(file.string(), 1024, 768);
    }

    // Only the ResizeImage loop is timed. Copying and warming happen before this point.
    const TClock::time_point ours = TClock::now();
    for (const fs::path& file : targets) {
        QString error;
        // Quality 90 and a 1024x768 box match the vips arguments further down. The first failure
        // aborts the benchmark with exit code 1.
        if (!ResizeImage(file, 90, TResizeBox{1024, 768}, nullptr, &error)) {
            std::fprintf(stderr, "bench-resize: %s\n", qPrintable(error));
            return 1;
        }
    }
    const double oursSeconds = secondsSince(ours);
    // The rate is in files per second. For example, 40 files in 8.00 s print as 5.00 files/s.
    const double oursRate = static_cast<double>(targets.size()) / oursSeconds;
    std::printf("resize %.2f files/s (%zu files in %.2f s)\n", oursRate, targets.size(), oursSeconds);

    const TClock::time_point theirs = TClock::now();
    for (std::size_t i = 0; i < originals.size(); ++i) {
        // The "[Q=90]" suffix is the vips way of passing the JPEG quality as part of the output
        // file name.
        const QString out = QString::fromStdString((vipsOut / (std::to_string(i) + ".jpg")).string()) +
                            QStringLiteral("[Q=90]");
        // QProcess::execute blocks until vips exits, so each file's process start-up is counted in
        // the vips time.
        const int code = QProcess::execute(
            QStringLiteral("vips"),
            {QStringLiteral("thumbnail"), QString::fromStdString(originals[i].string()), out,
             QStringLiteral("1024"), QStringLiteral("--height"), QStringLiteral("768"),
             QStringLiteral("--size"), QStringLiteral("down"), QStringLiteral("--no-rotate")});
        // Any non-zero exit, including failure to start the program, is taken as vips being
        // missing. The program then ends with 0 after having printed only its own rate.
        if (code != 0) {
            std::printf("vips thumbnail not available (exit %d); install libvips-tools for the comparison\n",
                        code);
            return 0;
        }
    }
    const double vipsSeconds = secondsSince(theirs);
    const double vipsRate = static_cast<double>(originals.size()) / vipsSeconds;
    std::printf("vips thumbnail %.2f files/s (%zu files in %.2f s)\n", vipsRate, originals.size(),
                vipsSeconds);
    // A ratio above 1 means ResizeImage was faster. For example, 6.00 files/s against 4.00 files/s
    // prints 1.50x.
    std::printf("ratio %.2fx (goal: at least 1.5x)\n", oursRate / vipsRate);
    return 0;
}
