// SPDX-License-Identifier: MIT
// bench-pack DIR [MEGABYTES]: packs the *.jpg below DIR, up to MEGABYTES (1024) in all, into a zip archive
// with the rename job's packer (deflate level 9, paths kept), then the same files with Info-ZIP's
// "zip -9" (paths kept), and prints both times and their ratio. Goal: at most 1.2 times zip's time.
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/ZipPacker.h"
#include "lumora/jobs/bench/ProcessTimes.h"
#include "lumora/metadata/ImageFileKind.h"
#include "support/FileWriter.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench-pack DIR [MEGABYTES]\n");
        return 2;
    }
    const fs::path root = fs::absolute(NativePath(arguments[0]));
    // MEGABYTES counts units of 1024 × 1024 bytes, so the default gives 1073741824 bytes and "200"
    // gives 209715200. A text that is not a number reads as 0, which leaves the selection below
    // empty.
    const std::uintmax_t budget = (arguments.size() > 1 ? arguments[1].toULongLong() : 1024) * 1024 * 1024;
    std::vector<fs::path> files = JpegFilesBelow(root);
    std::uintmax_t total = 0;
    std::size_t count = 0;
    // Files are taken in the order JpegFilesBelow returns them until the running total reaches the
    // budget. The file that crosses it is still included: with a 10 MB budget and three 4 MB
    // files, all three are packed (12 MB).
    while (count < files.size() && total < budget) {
        total += fs::file_size(files[count++]);
    }
    files.resize(count);
    if (files.empty()) {
        std::fprintf(stderr, "bench-pack: no *.jpg below %s\n", root.c_str());
        return 1;
    }
    // Both read the files from the page cache.
    for (const fs::path& file : files) {
        QFile warm(QString::fromStdString(file.string()));
        if (warm.open(QIODevice::ReadOnly)) {
            // Reads each file in 1 MiB chunks and discards the data, stopping at the first empty
            // read (end of file or an error).
            while (!warm.read(1 << 20).isEmpty()) {
            }
        }
    }
    QTemporaryDir work;
    TPackRequest request;
    request.Archive = NativePath(work.path()) / "ours.zip";
    request.Files = files;
    request.StorePaths = true;
    TFileActions actions;
    // Processor time is taken just around PackFiles, so the listing and warm-up above are not
    // counted. The TPackProgress passed is empty.
    const double oursCpuBefore = ProcessorSeconds(RUSAGE_SELF);
    const TClock::time_point ours = TClock::now();
    const TPackResult result = PackFiles(request, actions, {});
    const double oursSeconds = std::chrono::duration<double>(TClock::now() - ours).count();
    const double oursCpu = ProcessorSeconds(RUSAGE_SELF) - oursCpuBefore;
    if (result.Outcome != TPackOutcome::Packed) {
        std::fprintf(stderr, "bench-pack: %s\n", qPrintable(result.Error));
        return 1;
    }
    std::printf("pack %zu files, %.0f MB in %.2f s (%.2f s processor time), archive %.0f MB\n", files.size(),
                total / 1048576.0, oursSeconds, oursCpu, fs::file_size(request.Archive) / 1048576.0);

    QProcess zip;
    // The names written to zip below are absolute paths without their root. Resolving them from
    // "/" finds the files and stores the same entry names as StorePaths does.
    zip.setWorkingDirectory(QStringLiteral("/"));
    const QString theirs = work.path() + QStringLiteral("/zip.zip");
    const TClock::time_point start = TClock::now();
    // -@ makes zip read the names to pack from standard input, one per line, until the channel is
    // closed.
    zip.start(QStringLiteral("zip"),
              {QStringLiteral("-9"), QStringLiteral("-q"), theirs, QStringLiteral("-@")});
    if (!zip.waitForStarted()) {
        std::printf("zip not available; install zip for the comparison\n");
        return 0;
    }
    for (const fs::path& file : files) {
        zip.write(QByteArray::fromStdString(file.relative_path().string() + "\n"));
    }
    zip.closeWriteChannel();
    // There is no timeout, and zip's exit code is not checked.
    zip.waitForFinished(-1);
    const double zipSeconds = std::chrono::duration<double>(TClock::now() - start).count();
    // RUSAGE_CHILDREN counts the ended children of this process with no earlier value subtracted.
    // Zip is the child started here.
    const double zipCpu = ProcessorSeconds(RUSAGE_CHILDREN);
    std::printf("zip -9 %.2f s (%.2f s processor time), archive %.0f MB\n", zipSeconds, zipCpu,
                fs::file_size(NativePath(theirs)) / 1048576.0);
    // A ratio above 1 means the packer took longer than zip.
    std::printf("ratio %.2f by the clock, %.2f by processor time (goal: at most 1.2)\n",
                oursSeconds / zipSeconds, oursCpu / zipCpu);
    return 0;
}
