// SPDX-License-Identifier: MIT
// lumora_jobs_kill_child MODE LOGFOLDER MOMENT [--target DIR] FILE...: runs a rename (MODE rename, move,
// copy) or sort job with its journal on FILE... in list order, as the job window does, and kills itself
// with SIGKILL at the MOMENT-th moment of its file operations: each operation has two, once its beginning
// is in the journal and once it happened, before its outcome is. At the moment before a copy it first
// leaves a half-written temporary file, as a copy killed midway does. MOMENT 0 runs the job through and
// prints "moments: N". For the tests of the undo after a kill.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/StandardJobs.h"
#include "support/SafeFile.h"

#include <QCoreApplication>
#include <QStringList>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

JobRequest requestFor(const QString& mode, const QString& target) {
    if (mode == QLatin1String("sort")) {
        return JobRequest(SortOptions{true, QStringLiteral("yyyymmdd"), true});
    }
    RenameOptions options;
    options.NamePattern = QStringLiteral("Urlaub");
    options.ZeroPadCounter = true;
    options.CounterDigits = 3;
    options.UseSeparator = true;
    options.Separator = QStringLiteral("Unterstrich");
    options.Mode = mode == QLatin1String("move")   ? RenameMode::MoveTo
                   : mode == QLatin1String("copy") ? RenameMode::CopyTo
                                                   : RenameMode::InPlace;
    options.TargetFolder = target;
    return JobRequest(options);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 4) {
        std::fputs("usage: lumora_jobs_kill_child MODE LOGFOLDER MOMENT [--target DIR] FILE...\n", stderr);
        return 2;
    }
    const QString mode = args.takeFirst();
    const QString logFolder = args.takeFirst();
    const int killAt = args.takeFirst().toInt();
    QString target;
    if (args.size() >= 2 && args.first() == QLatin1String("--target")) {
        args.takeFirst();
        target = args.takeFirst();
    }
    TImageListModel rows;
    for (const QString& file : args) {
        if (!AddImageFile(rows, file)) {
            std::fprintf(stderr, "not a photo: %s\n", qPrintable(file));
            return 2;
        }
    }
    const TSystemClock clock;
    std::atomic<bool> abortRequested = false;
    TJobRunner runner(clock, rows, abortRequested);
    RegisterStandardJobs(runner);
    runner.SetLogFolder(logFolder);
    int moment = 0;
    runner.SetStepHook([&moment, killAt](const TFileAction& action, bool happened) {
        if (++moment != killAt) {
            return;
        }
        if (!happened && action.Kind == TFileActionKind::Copy) {
            // As a copy killed midway: its temporary file is there, the copy is not.
            TSafeFile partial(action.Target, TReplace::Never);
            static_cast<void>(partial.Open() && partial.Write("halb"));
            std::raise(SIGKILL);
        }
        std::raise(SIGKILL);
    });
    PrepareJob(runner, requestFor(mode, target), {});
    runner.Start();
    std::printf("moments: %d\n", moment);
    return runner.LastResult().AnyFailed() ? 1 : 0;
}
