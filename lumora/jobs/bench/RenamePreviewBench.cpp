// SPDX-License-Identifier: MIT
// bench-rename-preview DIR [ROWS]: lists ROWS (10000) of the *.jpg below DIR as rows (nothing is changed) and
// 1. plans their renaming as the dry run does, once with a plain pattern and once with %EXS, which reads
//    every file; 2. shows the same plans in the rename dialog's preview (a list view over the preview
//    model, planned on the previewer's thread) and measures, while the window's event loop runs, the
//    longest stretch without handled events. Goal: the window never stops for more than 100 ms.
#include "lumora/catalogue/ImageRow.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/RenamePreviewModel.h"
#include "lumora/metadata/ImageFileKind.h"
#include "support/NativePath.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

QList<TImageRow> listedRows(const fs::path& root, int count) {
    const std::vector<fs::path> files = JpegFilesBelow(root);
    QList<TImageRow> rows;
    for (int i = 0; i < count && static_cast<std::size_t>(i) < files.size(); ++i) {
        const fs::path& file = files[static_cast<std::size_t>(i)];
        TImageRow row;
        row.File = TNativePath(file);
        row.Caption = PathDisplayText(file.filename());
        row.Cells[CellFolder] = PathDisplayText(file.parent_path()) + QLatin1Char('/');
        row.Cells[CellResolution] = QStringLiteral("4000x6000");
        rows.append(row);
    }
    return rows;
}

double planSeconds(const RenameOptions& options, const QList<TImageRow>& rows, int* problems) {
    const TSystemClock clock;
    QElapsedTimer timer;
    timer.start();
    const QList<TPlanEntry> plan = PlanRename(options, rows, clock);
    *problems = MakeRenamePreview(plan, options).Problems;
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct TPreviewFigures {
    double Shown = 0;   ///< from the request until the view has the rows
    double Longest = 0; ///< the longest stretch without handled events
    double Reset = 0;   ///< the window thread's own work for the result: model reset and the view's layout
};

/// Shows the plan of `options` in the view, the window's event loop running meanwhile; times in seconds.
TPreviewFigures previewSeconds(TRenamePreviewer& previewer, const RenameOptions& options,
                               const QList<TImageRow>& rows) {
    QEventLoop loop;
    QObject::connect(&previewer, &TRenamePreviewer::PreviewReady, &loop, &QEventLoop::quit);
    // A zero timer fires once per pass of the event loop: the gap between two is a stretch without events.
    QTimer pass;
    pass.setInterval(0);
    QElapsedTimer sinceLastPass;
    qint64 longest = 0;
    QObject::connect(&pass, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceLastPass.nsecsElapsed());
        sinceLastPass.restart();
    });
    QElapsedTimer reset;
    QObject::connect(&previewer.Model(), &QAbstractItemModel::modelAboutToBeReset, [&] { reset.start(); });
    QElapsedTimer total;
    total.start();
    sinceLastPass.start();
    pass.start();
    previewer.Start({options, rows});
    loop.exec();
    // The pass after the result: the view's relayout for the new rows counts too.
    QCoreApplication::processEvents();
    longest = std::max(longest, sinceLastPass.nsecsElapsed());
    return {static_cast<double>(total.nsecsElapsed()) / 1e9, static_cast<double>(longest) / 1e9,
            static_cast<double>(reset.nsecsElapsed()) / 1e9};
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = application.arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: bench-rename-preview DIR [ROWS]\n");
        return 2;
    }
    const int count = arguments.size() > 1 ? arguments[1].toInt() : 10000;
    const QList<TImageRow> rows = listedRows(fs::absolute(NativePath(arguments[0])), count);
    if (rows.isEmpty()) {
        std::fprintf(stderr, "bench-rename-preview: no *.jpg below %s\n", qPrintable(arguments[0]));
        return 1;
    }
    RenameOptions plain;
    plain.NamePattern = QStringLiteral("Urlaub");
    RenameOptions subSeconds;
    subSeconds.NamePattern = QStringLiteral("Urlaub %EXS");

    int problems = 0;
    const double plainPlan = planSeconds(plain, rows, &problems);
    std::printf("plan of %lld rows (pattern \"Urlaub\"): %.3f s, %d with problems\n",
                static_cast<long long>(rows.size()), plainPlan, problems);
    const double readingPlan = planSeconds(subSeconds, rows, &problems);
    std::printf("plan of %lld rows (pattern \"Urlaub %%EXS\", reads every file): %.3f s\n",
                static_cast<long long>(rows.size()), readingPlan);

    TRenamePreviewer previewer;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setRootIsDecorated(false);
    view.setModel(&previewer.Model());
    view.resize(600, 400);
    view.show();
    for (const RenameOptions* options : {&plain, &subSeconds, &plain}) {
        const TPreviewFigures figures = previewSeconds(previewer, *options, rows);
        std::printf("preview \"%s\": shown after %.3f s, longest stretch without events %.1f ms "
                    "(goal: under 100 ms), of it the window's own work for the result %.1f ms\n",
                    qPrintable(options->NamePattern), figures.Shown, figures.Longest * 1000.0,
                    figures.Reset * 1000.0);
    }
    return 0;
}
