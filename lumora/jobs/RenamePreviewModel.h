// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ImageRow.h"
#include "lumora/jobs/JobRequest.h"
#include "lumora/jobs/RenamePlan.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>

// The preview of a rename job before it starts: every checked row with its old and its new name and what
// stands in its way. It shows the plan the dry run prints (PlanRename), worked out on a thread of its own
// so that a list of ten thousand photos, or a pattern that reads every file, never holds up the window.

/// How a row of the preview is marked.
enum class TPreviewMark {
    Plain,   ///< the row goes as planned
    Skipped, ///< the job passes over it (no EXIF data, the file is gone): nothing is lost
    Problem  ///< the row would fail: the user is asked before the job starts
};

/// One checked row, its texts ready to show.
struct TPreviewRow {
    QString OldName;    ///< the caption
    QString NewName;    ///< the new file name; empty for a row the job skips
    QString Reason;     ///< what stands in its way; empty when nothing does
    QString SourcePath; ///< the full path of the file, as shown
    QString TargetPath; ///< the full path it goes to, as shown; empty without a target
    TPreviewMark Mark = TPreviewMark::Plain;
};

/// The preview of a whole plan.
struct TRenamePreview {
    QList<TPreviewRow> Rows;  ///< the checked rows in list order
    int Problems = 0;         ///< rows marked Problem
    QStringList Irreversible; ///< IrreversibleSteps of the options
};

/// The preview of `plan`, made with `options`: its checked rows, each marked.
TRenamePreview MakeRenamePreview(const QList<TPlanEntry>& plan, const RenameOptions& options);

/// One line over the list: "10000 Bilder, 3 mit Problemen", and the steps that cannot be undone.
QString PreviewSummary(const TRenamePreview& preview);

/// The question before a job with `problems` such rows starts.
QString PreviewProblemQuestion(int problems);

/// The preview as a table: "Alter Name", "Neuer Name", "Hinweis". Tool tips give the full paths (the
/// file's beside the old name, the target's beside the new one) and the whole reason; problem rows are
/// red, skipped rows grey. A whole result replaces the last one in a single reset.
class TRenamePreviewModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum TColumn { ColumnOldName, ColumnNewName, ColumnReason, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void SetPreview(TRenamePreview preview);
    const TRenamePreview& Preview() const { return mPreview; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    TRenamePreview mPreview;
};

/// What a preview is made from: the options and the image list as they are when the timer runs out.
struct TPreviewRequest {
    RenameOptions Options;
    QList<TImageRow> Rows; ///< shared with the list until either changes
};

/// Keeps a TRenamePreviewModel up to date: Schedule() after each change restarts a short timer; when it
/// runs out the request is planned on the previewer's own thread. Each request gets a generation number;
/// a result arrives in the model only when no newer request was made meanwhile, and a plan whose request
/// is already outdated stops early. The thread never touches the model or any widget.
class TRenamePreviewer final : public QObject {
    Q_OBJECT
public:
    /// Waits this long after the last change before planning.
    static constexpr int DefaultDelayMs = 300;

    explicit TRenamePreviewer(QObject* parent = nullptr);
    ~TRenamePreviewer() override;

    /// Where Schedule() takes its request from, when the timer runs out.
    void SetSource(std::function<TPreviewRequest()> source) { mSource = std::move(source); }
    /// A change: plans again once the delay has passed without another change.
    void Schedule();
    /// Plans `request` now (on the thread), dropping any change still waiting for the timer.
    void Start(TPreviewRequest request);

    TRenamePreviewModel& Model() { return mModel; }
    /// True when the model shows the plan of the newest request and no change waits for the timer.
    bool IsCurrent() const;

signals:
    /// A request went to the thread: the model shows an older plan until PreviewReady.
    void PreviewStarted();
    /// The model holds the plan of the newest request.
    void PreviewReady();

private:
    class TWorker;
    void accept(quint64 generation, TRenamePreview preview);

    TRenamePreviewModel mModel;
    QTimer mTimer;
    std::function<TPreviewRequest()> mSource;
    quint64 mRequested = 0;
    quint64 mShown = 0;
    std::shared_ptr<std::atomic<quint64>> mNewest = std::make_shared<std::atomic<quint64>>(0);
    QThread mThread;
    TWorker* mWorker = nullptr; ///< lives on mThread, deleted when it finishes
};
