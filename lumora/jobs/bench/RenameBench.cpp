// SPDX-License-Identifier: MIT
// bench-rename DIR [ROWS] [--no-journal]: links ROWS (10000) of the *.jpg below DIR into a new folder beside
// DIR (hard links: nothing is copied), lists them as rows and renames them in place with the rename job as
// the job window runs it (pending events handled between images, every protocol line delivered, every step in
// the undo journal). Prints the time and the longest stretch without handled events. Goal: under 2 s,
// and the window stays responsive. Then undoes the job from its journal, prints that time, and checks
// that every name leads to the very file (inode) it led to before. --no-journal: the rename alone, without
// a log folder and so without a journal, for comparison.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/bench/ProcessTimes.h"
#include "lumora/metadata/ImageFileKind.h"
#include "support/FileWriter.h"
#include "support/NativePath.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench-rename DIR [ROWS] [--no-journal]\n");
        return 2;
    }
    const fs::path root = fs::absolute(NativePath(arguments[0]));
    const bool journaled = !arguments.contains(QStringLiteral("--no-journal"));
    const int rows =
        arguments.size() > 1 && arguments[1] != QStringLiteral("--no-journal") ? arguments[1].toInt() : 10000;
    const std::vector<fs::path> sources = JpegFilesBelow(root);
    if (sources.empty()) {
        std::fprintf(stderr, "bench-rename: no *.jpg below %s\n", root.c_str());
        return 1;
    }
    const fs::path folder = root.parent_path() / (root.filename().string() + "-rename-bench");
    fs::remove_all(folder);
    fs::create_directories(folder);
    QList<TImageRow> list;
    std::map<std::string, ino_t> before; // name -> inode
    for (int i = 0; i < rows; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "IMG_%05d.JPG", i);
        fs::create_hard_link(sources[static_cast<std::size_t>(i) % sources.size()], folder / name);
        struct stat info {};
        stat((folder / name).c_str(), &info);
        before[name] = info.st_ino;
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
    const fs::path logFolder = folder / "Logdat";
    fs::create_directories(logFolder);
    if (journaled) {
        runner.SetLogFolder(PathDisplayText(logFolder));
    }
    runner.SetJobFunction(TUndoOptions::Kind(), [](const JobRequest& request, TJobContext& context) {
        return RunUndoJob(*request.Undo(), context);
    });
    runner.SetJobFunction(RenameOptions::Kind(), [](const JobRequest& request, TJobContext& context) {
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

    const double cpuBefore = ProcessorSeconds();
    const TClock::time_point start = TClock::now();
    runner.Start();
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    const double cpu = ProcessorSeconds() - cpuBefore;
    const int done = runner.LastResult().Count(TRowOutcome::Done);
    // On a shared machine the wall time also counts the time other programs had the processor; the
    // processor time shows what the job itself costs.
    std::printf("rename %d rows in place: %.2f s (processor time %.2f s; %d renamed, %d protocol lines), "
                "longest stretch without events %.1f ms (goal: under 2 s)\n",
                rows, seconds, cpu, done, linesShown, longestGap * 1000.0);
    if (!journaled) {
        fs::remove_all(folder);
        return done == rows ? 0 : 1;
    }

    const fs::path journal = runner.JournalPath();
    const std::uintmax_t journalBytes = fs::file_size(journal);
    const TUndoOptions undo{journal, logFolder};
    runner.ClearProtocol();
    runner.SetRequest(JobRequest(undo));
    const double undoCpuBefore = ProcessorSeconds();
    const TClock::time_point undoStart = TClock::now();
    runner.Start();
    const double undoSeconds = std::chrono::duration<double>(TClock::now() - undoStart).count();
    const double undoCpu = ProcessorSeconds() - undoCpuBefore;
    const int undone = runner.LastResult().Count(TRowOutcome::Done);
    std::map<std::string, ino_t> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            struct stat info {};
            stat(entry.path().c_str(), &info);
            after[entry.path().filename().string()] = info.st_ino;
        }
    }
    const bool treeBack = after == before;
    std::printf("undo of the %d renames: %.2f s (processor time %.2f s; journal %.1f MB, %d steps undone), "
                "tree back as before: %s\n",
                done, undoSeconds, undoCpu, static_cast<double>(journalBytes) / 1e6, undone,
                treeBack ? "yes" : "NO");
    fs::remove_all(folder);
    return done == rows && treeBack ? 0 : 1;
}
