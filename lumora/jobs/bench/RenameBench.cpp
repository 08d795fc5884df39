// SPDX-License-Identifier: MIT
// bench-rename DIR [ROWS]: links ROWS (10000) of the *.jpg below DIR into a new folder beside DIR (hard
// links: nothing is copied), lists them as rows and renames them in place with the rename job as the job
// window runs it (pending events handled between images, every protocol line delivered). Prints the time
// and the longest stretch without handled events. Goal: under 2 s, and the window stays responsive.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/RenameJob.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

namespace {

/// User and system time this process used so far.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench-rename DIR [ROWS]\n");
        return 2;
    }
    const fs::path root = fs::absolute(NativePath(arguments[0]));
    const int rows = arguments.size() > 1 ? arguments[1].toInt() : 10000;
    std::vector<fs::path> sources;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == ".jpg") {
            sources.push_back(entry.path());
        }
    }
    if (sources.empty()) {
        std::fprintf(stderr, "bench-rename: no *.jpg below %s\n", root.c_str());
        return 1;
    }
    std::sort(sources.begin(), sources.end());
    const fs::path folder = root.parent_path() / (root.filename().string() + "-rename-bench");
    fs::remove_all(folder);
    fs::create_directories(folder);
    QList<TImageRow> list;
    for (int i = 0; i < rows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
        fs::create_hard_link(sources[static_cast<std::size_t>(i) % sources.size()], folder / name);
        TImageRow row;
        row.File = TNativePath(folder / name);
        row.Caption = QString::fromLatin1(name);
        row.Cells[CellFolder] = PathDisplayText(folder) + QLatin1Char('/');
        row.Cells[CellResolution] = QStringLiteral("4000x6000");
        list.append(row);
    }
    TImageListModel model;
    model.AppendRows(list);

    TSystemClock clock;
    std::atomic<bool> abortFlag = false;
    TJobRunner runner(clock, model, abortFlag);
    runner.SetLogFolder(PathDisplayText(folder));
    runner.SetJobFunction(JobKind::Rename, [](const JobRequest& request, TJobContext& context) {
        return RunRenameJob(*request.Rename(), context, {});
    });
    int linesShown = 0;
    QObject::connect(&runner, &TJobRunner::LineAdded, [&linesShown] { ++linesShown; });
    TClock::time_point lastEvents = TClock::now();
    double longestGap = 0;
    runner.SetPendingMessagesHook([&] {
        QCoreApplication::processEvents();
        const TClock::time_point now = TClock::now();
        longestGap = std::max(longestGap, std::chrono::duration<double>(now - lastEvents).count());
        lastEvents = now;
    });
    RenameOptions options;
    options.NamePattern = QStringLiteral("Urlaub");
    options.ZeroPadCounter = true;
    options.CounterDigits = 5;
    options.UseSeparator = true;
    options.Separator = QStringLiteral("Unterstrich");
    runner.SetRequest(JobRequest(options));

    const double cpuBefore = cpuSeconds();
    const TClock::time_point start = TClock::now();
    runner.Start();
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    const double cpu = cpuSeconds() - cpuBefore;
    const int done = runner.LastResult().Count(TRowOutcome::Done);
    // On a shared machine the wall time also counts the time other programs had the processor; the
    // processor time shows what the job itself costs.
    std::printf("rename %d rows in place: %.2f s (processor time %.2f s; %d renamed, %d protocol lines), "
                "longest stretch without events %.1f ms (goal: under 2 s)\n",
                rows, seconds, cpu, done, linesShown, longestGap * 1000.0);
    fs::remove_all(folder);
    return done == rows ? 0 : 1;
}
