// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenamePreviewModel.h"

#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/JobClock.h"
#include "support/NativePath.h"

#include <QColor>
#include <limits>

namespace {

QString shownPath(const std::filesystem::path& path) {
    // An empty path gives empty text, which is how data() tells that a row has no target to show
    // in its tool tip.
    return path.empty() ? QString() : PrintableText(PathDisplayText(path));
}

/// A row that would fail. A missing file is passed over by the job without harm.
bool isProblem(const TPlanEntry& entry) {
    if (entry.Plan.State == TPlanState::Refused) {
        return true;
    }
    return entry.Plan.State == TPlanState::Planned && entry.Conflict != TPlanConflict::None &&
           entry.Conflict != TPlanConflict::SourceMissing;
}

// A row without EXIF data returns early with no new name and no target. A refused row keeps its
// rejected name but gets an empty target path, because its plan never had one.
TPreviewRow previewRow(const QList<TPlanEntry>& plan, const TPlanEntry& entry) {
    TPreviewRow row;
    row.OldName = PrintableText(entry.Plan.OldCaption);
    row.SourcePath = shownPath(entry.Plan.Source);
    if (entry.Plan.State == TPlanState::NoExif) {
        row.Reason = QStringLiteral("Keine EXIF-Daten: wird übersprungen.");
        row.Mark = TPreviewMark::Skipped;
        return row;
    }
    row.NewName = PrintableText(entry.Plan.NewFileName);
    row.TargetPath = shownPath(entry.Plan.Target);
    row.Reason = PlanProblemText(plan, entry);
    if (isProblem(entry)) {
        row.Mark = TPreviewMark::Problem;
    } else if (entry.Conflict == TPlanConflict::SourceMissing) {
        row.Mark = TPreviewMark::Skipped;
    }
    return row;
}

} // namespace

TRenamePreview MakeRenamePreview(const QList<TPlanEntry>& plan, const RenameOptions& options) {
    TRenamePreview preview;
    preview.Rows.reserve(plan.size());
    for (const TPlanEntry& entry : plan) {
        // Unchecked rows are left out, so preview rows no longer line up with plan row numbers;
        // Problems is counted as rows are appended.
        if (entry.Plan.State == TPlanState::Unchecked) {
            continue;
        }
        preview.Rows.append(previewRow(plan, entry));
        preview.Problems += preview.Rows.last().Mark == TPreviewMark::Problem ? 1 : 0;
    }
    preview.Irreversible = IrreversibleSteps(options);
    return preview;
}

QString PreviewSummary(const TRenamePreview& preview) {
    const qsizetype images = preview.Rows.size();
    QString text = images == 1 ? QStringLiteral("1 Bild") : QStringLiteral("%1 Bilder").arg(images);
    if (preview.Problems == 0) {
        text += QStringLiteral(", keine Probleme");
    } else {
        text += QStringLiteral(", %1 mit Problemen").arg(preview.Problems);
    }
    if (!preview.Irreversible.isEmpty()) {
        text += QStringLiteral("; nicht rückgängig zu machen: ") +
                preview.Irreversible.join(QStringLiteral(", "));
    }
    return text;
}

QString PreviewProblemQuestion(int problems) {
    const QString rows =
        problems == 1 ? QStringLiteral("1 Bild kann") : QStringLiteral("%1 Bilder können").arg(problems);
    return rows +
           QStringLiteral(" nicht wie geplant umbenannt werden (siehe Vorschau). Wollen Sie den Auftrag "
                          "trotzdem starten ?");
}

void TRenamePreviewModel::SetPreview(TRenamePreview preview) {
    beginResetModel();
    mPreview = std::move(preview);
    endResetModel();
}

int TRenamePreviewModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: no index has children.
    return parent.isValid() ? 0 : static_cast<int>(mPreview.Rows.size());
}

int TRenamePreviewModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TRenamePreviewModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const TPreviewRow& row = mPreview.Rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ColumnOldName:
            return row.OldName;
        case ColumnNewName:
            return row.NewName;
        case ColumnReason:
            return row.Reason;
        default:
            return {};
        }
    case Qt::ToolTipRole:
        // The reason in full where its column is too narrow for it; the paths beside the names.
        if (index.column() == ColumnOldName) {
            return row.SourcePath;
        }
        // Without a target, as for a skipped row, the new-name column falls back to the reason.
        if (index.column() == ColumnReason || row.TargetPath.isEmpty()) {
            return row.Reason;
        }
        return row.TargetPath;
    case Qt::ForegroundRole:
        if (row.Mark == TPreviewMark::Problem) {
            return QColor(Qt::red);
        }
        if (row.Mark == TPreviewMark::Skipped) {
            return QColor(Qt::darkGray);
        }
        return {};
    default:
        return {};
    }
}

QVariant TRenamePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return {};
    }
    switch (section) {
    case ColumnOldName:
        return QStringLiteral("Alter Name");
    case ColumnNewName:
        return QStringLiteral("Neuer Name");
    case ColumnReason:
        return QStringLiteral("Hinweis");
    default:
        return {};
    }
}

/// Plans on the previewer's thread and posts the result back. Holds no widget and no model: it only
/// sees the copied request and the number of the newest one.
class TRenamePreviewer::TWorker final : public QObject {
public:
    TWorker(TRenamePreviewer* previewer, std::shared_ptr<std::atomic<quint64>> newest)
        : mPreviewer(previewer), mNewest(std::move(newest)) {}

    // Runs on mThread. The outdated check compares the shared newest generation with this one; it
    // is tested before planning, handed to PlanRename to be asked before each row, and tested
    // again so a stale plan never becomes a preview.
    void Plan(quint64 generation, const TPreviewRequest& request, const QDateTime& now) {
        const auto outdated = [this, generation] {
            return mNewest->load() != generation;
        };
        if (outdated()) {
            return;
        }
        // Built from the moment Start took its request, not from when this thread gets to it.
        const TFixedClock clock(now);
        const QList<TPlanEntry> plan = PlanRename(request.Options, request.Rows, clock, outdated);
        if (outdated()) {
            return;
        }
        TRenamePreview preview = MakeRenamePreview(plan, request.Options);
        TRenamePreviewer* previewer = mPreviewer;
        // Queued onto the previewer's own thread, where accept still drops the result if a newer
        // request arrived while it travelled.
        QMetaObject::invokeMethod(
            previewer,
            [previewer, generation, preview = std::move(preview)]() mutable {
                previewer->accept(generation, std::move(preview));
            },
            Qt::QueuedConnection);
    }

private:
    TRenamePreviewer* mPreviewer;
    std::shared_ptr<std::atomic<quint64>> mNewest;
};

TRenamePreviewer::TRenamePreviewer(QObject* parent) : QObject(parent) {
    // Each Schedule() restarts this single-shot timer, so a burst of changes plans only once,
    // DefaultDelayMs after the last one.
    mTimer.setSingleShot(true);
    mTimer.setInterval(DefaultDelayMs);
    connect(&mTimer, &QTimer::timeout, this, [this] {
        // Without a source, a timeout does nothing.
        if (mSource) {
            Start(mSource());
        }
    });
    // Created without a parent, as moveToThread requires; it is deleted on its own thread once
    // that thread finishes.
    mWorker = new TWorker(this, mNewest);
    mWorker->moveToThread(&mThread);
    connect(&mThread, &QThread::finished, mWorker, &QObject::deleteLater);
    mThread.setObjectName(QStringLiteral("Umbenennen-Vorschau"));
    mThread.start(QThread::LowPriority);
}

TRenamePreviewer::~TRenamePreviewer() {
    // No request is ever this new: a plan under way stops at its next row.
    mNewest->store(std::numeric_limits<quint64>::max());
    // Waits for the thread to end, so the worker is gone before the members it refers to are
    // destroyed.
    mThread.quit();
    mThread.wait();
}

void TRenamePreviewer::Schedule() {
    mTimer.start();
}

void TRenamePreviewer::Start(TPreviewRequest request) {
    mTimer.stop();
    // mRequested is only touched on this thread; the atomic copy is what the worker reads.
    const quint64 generation = ++mRequested;
    mNewest->store(generation);
    TWorker* worker = mWorker;
    QMetaObject::invokeMethod(
        worker,
        [worker, generation, request = std::move(request), now = QDateTime::currentDateTime()] {
            worker->Plan(generation, request, now);
        },
        Qt::QueuedConnection);
    emit PreviewStarted();
}

bool TRenamePreviewer::IsCurrent() const {
    // False before any request, while a change waits for the timer, and until the newest request's
    // result has been accepted.
    return mRequested > 0 && !mTimer.isActive() && mShown == mRequested;
}

void TRenamePreviewer::accept(quint64 generation, TRenamePreview preview) {
    // Results of older generations arrive late and are dropped, so the model never steps back to
    // an older plan.
    if (generation != mRequested) {
        return;
    }
    mShown = generation;
    mModel.SetPreview(std::move(preview));
    emit PreviewReady();
}
