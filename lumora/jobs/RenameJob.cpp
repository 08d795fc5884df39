// SPDX-License-Identifier: MIT
#include "lumora/jobs/RenameJob.h"

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/Protocol.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/ResizeImage.h"
#include "lumora/jobs/RowWalk.h"
#include "lumora/jobs/ZipPacker.h"
#include "support/FileWriter.h"
#include "support/NameRules.h"
#include "support/eFileTools.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

QString RenameVerb(RenameMode mode) {
    switch (mode) {
    case RenameMode::InPlace:
        break;
    case RenameMode::CopyTo:
        return QStringLiteral("Kopieren: ");
    case RenameMode::MoveTo:
        return QStringLiteral("Verschieben: ");
    }
    return QStringLiteral("Umbenennen: ");
}

QString RenameFailureLine(RenameMode mode, const QString& folder, const QString& caption) {
    QString verb = QStringLiteral("umbenannt");
    if (mode == RenameMode::CopyTo) {
        verb = QStringLiteral("kopiert");
    } else if (mode == RenameMode::MoveTo) {
        verb = QStringLiteral("verschoben");
    }
    return QStringLiteral("Datei: ") + folder + caption + QStringLiteral(" konnte nicht ") + verb +
           QStringLiteral(" werden !");
}

QStringList RenameOptionLines(const RenameOptions& options, int checkedRows) {
    QStringList lines{QString(), QStringLiteral(" --- Optionen --- "), QString(),
                      QStringLiteral("- Neuer Dateiname: ") + options.NamePattern, QString()};
    if (options.UseSeparator) {
        lines << QStringLiteral("- Trennzeichen: ") + options.Separator;
    }
    if (options.TimeOffsetSeconds != 0) {
        lines << QStringLiteral("- Zeitkorrektur: ") + TimeOffsetText(options.TimeOffsetSeconds);
    }
    if (options.UpperCase) {
        lines << QStringLiteral("- Dateinamen in Großbuchstaben umwandeln");
    }
    if (options.LowerCase) {
        lines << QStringLiteral("- Dateinamen in Kleinbuchstaben umwandeln");
    }
    if (options.Description) {
        lines << QStringLiteral("- Datei mit zusätzlicher Beschreibung anlegen");
    }
    if (options.Resize) {
        lines << QStringLiteral("- Auflösung ändern");
    }
    if (options.ExifFile) {
        lines << (options.ExifAllInOne ? QStringLiteral("- Eine EXIF-Datei für alle Bilder erstellen")
                                       : QStringLiteral("- EXIF-Datei für jedes Bild erstellen"));
    }
    switch (options.Mode) {
    case RenameMode::InPlace:
        lines << QStringLiteral("- Originale Dateien umbenennnen");
        break;
    case RenameMode::CopyTo:
        lines << QStringLiteral("- Dateien umbenennnen und kopieren")
              << QStringLiteral("- Zielordner: ") + options.TargetFolder;
        break;
    case RenameMode::MoveTo:
        lines << QStringLiteral("- Dateien umbenennnen und verschieben")
              << QStringLiteral("- Zielordner: ") + options.TargetFolder;
        break;
    }
    if (options.Pack) {
        if (options.MoveIntoZip) {
            lines << QStringLiteral("- Dateien in Zipdatei verschieben");
        }
        if (options.StorePaths) {
            lines << QStringLiteral("- Pfadnamen der Dateien mitspeichern");
        }
        if (options.Encrypt) {
            lines << QStringLiteral("- Zip mit Passwort schützen");
        }
        lines << QStringLiteral("- Dateien packen: ") + ArchivePath(options);
    }
    lines << QString() << QStringLiteral("Anzahl Bilder zum umbenennen: ") + QString::number(checkedRows);
    return lines;
}

namespace {

bool fileExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::status(path, error));
}

/// Something (a file, a folder, a link) has the name.
bool nameTaken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

/// One run of the rename job.
class TRenameRun {
public:
    TRenameRun(const RenameOptions& options, TJobContext& context, const TRenameJobParts& parts)
        : mOptions(options), mPattern(options), mContext(context), mSink(context.Sink), mParts(parts),
          mFiles(parts.Files != nullptr     ? *parts.Files
                 : context.Files != nullptr ? *context.Files
                                            : mOwnFiles) {}

    TJobResult Run();

private:
    /// The new names of all rows, before the first goes.
    void planNames();
    /// Renumbering: moves the files whose names rows above them in the list get to temporary names, so
    /// that no row waits for a name that is still taken.
    void stepAside();
    /// A free temporary name in the folder of `file`, with its extension.
    std::filesystem::path temporaryNameFor(const std::filesystem::path& file);
    /// False when the job was aborted.
    bool processRows();
    /// The work on one row. A row that `mustGo` (its file is under a temporary name, or such a file waits
    /// for its name) does not stop for an abort; another may, before it touches its file.
    TRowStep processRow(int index, bool mustGo);
    /// After an abort before row `first`: no photo keeps a temporary name. Each goes back to its own name,
    /// or, where a row took that already, on to its new one, with the rows whose names it is to get.
    void finishChains(int first);
    /// A row under a temporary name that could not get its new one: back to its old name, or, when that
    /// is taken meanwhile, said where it is.
    void putBack(int index, const std::filesystem::path& temporary);
    bool act(const TPlannedRename& plan, QString* error);
    /// The follow-up steps on the new file; false when one of them failed (its line is written).
    bool followUps(const TPlannedRename& plan);
    /// The resize of a raw or HEIF photo: a new JPEG beside it, never in its place. False when that was
    /// refused or failed (its line is written).
    bool resizeIntoNewJpeg(const std::filesystem::path& photo, const TResizeBox& box);
    void writeCombinedReport();
    void writeDescription();
    /// False when the packing was cancelled by an abort.
    bool pack();
    void line(const QString& text) { mSink.AddProtocolLine(text); }
    void fail(const QString& text) {
        mSink.PlayErrorSound();
        line(text);
    }
    /// The folder of the last processed image, with a separator, for the files written after the rows.
    bool lastFolderKnown(const QString& whatIsSkipped);

    const RenameOptions& mOptions;
    const TNamePattern mPattern; ///< the name pattern, parsed once for all rows
    TJobContext& mContext;
    TProtocolSink& mSink;
    const TRenameJobParts& mParts;
    TFileActions mOwnFiles;
    TFileActions& mFiles;

    TJobResult mResult;
    fs::path mLastFolder; ///< real folder of the last processed image; empty before the first
    QStringList mCombinedReport;
    fs::path mDescriptionFile;      ///< set once written
    QList<TPlannedRename> mPlans;   ///< per row, planned before the first row went
    std::map<int, fs::path> mAside; ///< rows whose file is under a temporary name, and that name
    std::vector<int> mWaitsFor;     ///< per row: the row whose file holds its new name (-1: none)
    int mNextTemporary = 1;
};

TJobResult TRenameRun::Run() {
    mSink.ClearAbortRequested();
    mSink.ProcessPendingMessages();
    line(QString());
    line(RenameText::Processing);
    line(QString());
    mSink.SetStatusText(StatusRenaming);

    planNames();
    stepAside();
    if (!processRows()) {
        mResult.Aborted = true;
        return mResult;
    }
    if (mOptions.ExifFile && mOptions.ExifAllInOne) {
        writeCombinedReport();
    }
    if (mOptions.Description) {
        writeDescription();
    }
    if (mOptions.Pack && !pack()) {
        mResult.Aborted = true;
        return mResult;
    }
    if (mContext.Settings.ClearView) {
        mContext.Rows.Clear();
    } else {
        mContext.Rows.UnmarkAll();
    }
    mSink.FinishJob();
    return mResult;
}

void TRenameRun::planNames() {
    const QList<TImageRow>& rows = mContext.Rows.Rows();
    mPlans.reserve(rows.size());
    for (int index = 0; index < rows.size(); ++index) {
        if (index % 256 == 255) {
            mSink.ProcessPendingMessages(); // names from the files themselves (%EXS) take their time
        }
        mPlans.append(PlanRow(mOptions, mPattern, rows[index], index, mContext.Clock.Now()));
    }
}

void TRenameRun::stepAside() {
    // A copy leaves its original where it is; a list whose new names are all new needs no more.
    if (mOptions.Mode == RenameMode::CopyTo || !NewNamesMeetPresentNames(mPlans, mContext.Rows.Rows())) {
        return;
    }
    int planned = 0;
    const QList<TPlanEntry> plan =
        PlanRename(mOptions, mContext.Rows.Rows(), mContext.Clock, [this, &planned] {
            if (++planned % 256 == 0) {
                mSink.ProcessPendingMessages();
            }
            return false;
        });
    mWaitsFor.assign(static_cast<std::size_t>(plan.size()), -1);
    for (const TPlanEntry& entry : plan) {
        mWaitsFor[static_cast<std::size_t>(entry.Plan.Row)] = entry.WaitsFor;
        if (!entry.StepsAside) {
            continue;
        }
        mSink.ProcessPendingMessages();
        const fs::path temporary = temporaryNameFor(entry.Plan.Source);
        QString error;
        // When this fails, the row waiting for the name fails at its turn, as for any taken name.
        if (!temporary.empty() &&
            mFiles.MoveNoReplace(entry.Plan.Source, temporary, TFileActionKind::Rename, &error)) {
            mAside.emplace(entry.Plan.Row, temporary);
        }
    }
    if (!mAside.empty()) {
        line(RenameText::SteppedAside.arg(mAside.size()));
    }
}

fs::path TRenameRun::temporaryNameFor(const fs::path& file) {
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate =
            file.parent_path() / (".lumora-umbenennen-" + std::to_string(getpid()) + '-' +
                                  std::to_string(mNextTemporary++) + file.extension().string());
        if (!nameTaken(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool TRenameRun::processRows() {
    int next = 0; // the row after the last one touched
    const auto rename = [this, &next](int index) {
        const TRowStep step = processRow(index, false);
        next = step.End == TRowEnd::Aborted ? index : index + 1;
        return step;
    };
    // An abort during the last row's work is seen here: the walk looks for one only before a row.
    if (WalkRows(mContext, mResult, RowCheckedWithExif, rename) == TWalkEnd::Aborted ||
        mSink.AbortRequested()) {
        finishChains(next);
        return false;
    }
    return true;
}

void TRenameRun::finishChains(int first) {
    // A file under a temporary name whose own name a row took already must go on to its new name, and
    // so must the rows whose names it is to get; every other one goes back to its own name.
    std::set<int> mustGo;
    for (const auto& [row, temporary] : mAside) {
        if (!nameTaken(mContext.Rows.Row(row).RealPath())) {
            continue;
        }
        for (int waiting = row; waiting >= first && mustGo.insert(waiting).second;) {
            waiting = waiting < static_cast<int>(mWaitsFor.size())
                          ? mWaitsFor[static_cast<std::size_t>(waiting)]
                          : -1;
        }
    }
    for (auto aside = mAside.begin(); aside != mAside.end();) {
        if (mustGo.contains(aside->first)) {
            ++aside;
            continue;
        }
        putBack(aside->first, aside->second);
        aside = mAside.erase(aside);
    }
    for (const int row : mustGo) {
        mResult.Rows.append(processRow(row, true).Row);
    }
}

TRowStep TRenameRun::processRow(int index, bool mustGo) {
    const auto aside = mAside.find(index);
    const std::optional<fs::path> temporary =
        aside != mAside.end() ? std::optional<fs::path>(aside->second) : std::nullopt;
    if (temporary) {
        mAside.erase(aside);
    }
    const bool mayStop = !mustGo && !temporary;
    TImageRow row = mContext.Rows.Row(index);
    TRowResult outcome{index, TRowOutcome::Skipped, QString(), QString()};
    if (!RowCheckedWithExif(row)) {
        return {outcome};
    }
    if (temporary) {
        // The row's file is under its temporary name: it goes from there.
        row.File = TNativePath(*temporary);
    }
    // Dates and times in the name are those of the row's turn; anything else was planned already.
    const bool planned = !temporary && !mPattern.Uses(TPlaceholderSource::Clock) && index < mPlans.size();
    const TPlannedRename plan =
        planned ? mPlans[index] : PlanRow(mOptions, mPattern, row, index, mContext.Clock.Now());
    outcome.Source = PathDisplayText(plan.Source);
    if (!fileExists(plan.Source)) {
        return {outcome};
    }
    if (mayStop && mSink.ShouldStop()) {
        return {outcome, TRowEnd::Aborted};
    }
    line(RenameVerb(mOptions.Mode) + PrintableText(plan.OldCaption) + QStringLiteral(" ---> ") +
         PrintableText(plan.NewFileName));
    QString error;
    if (plan.State != TPlanState::Planned || !act(plan, &error)) {
        fail(RenameFailureLine(mOptions.Mode, PrintableText(plan.OldFolder), PrintableText(plan.OldCaption)));
        line(plan.State == TPlanState::Planned ? PrintableText(error)
                                               : PlanProblemText({}, TPlanEntry{plan}));
        if (temporary) {
            putBack(index, *temporary);
        }
        outcome.Outcome = TRowOutcome::Failed;
        return {outcome};
    }
    // The file has its new name now, whatever the follow-up steps bring: the row says so at once.
    mContext.Rows.SetRowFile(index, plan.Target);
    mLastFolder = plan.Target.parent_path();
    outcome.Target = PathDisplayText(plan.Target);
    // The row's file has changed even when a follow-up step failed: it counts as done, the step apart.
    outcome.Outcome = TRowOutcome::Done;
    if (!followUps(plan)) {
        ++mResult.FailedSteps;
    }
    return {outcome};
}

void TRenameRun::putBack(int index, const fs::path& temporary) {
    const fs::path original = mContext.Rows.Row(index).RealPath();
    QString error;
    if (mFiles.MoveNoReplace(temporary, original, TFileActionKind::Rename, &error)) {
        return;
    }
    // Nothing is lost: the file is named in the protocol, the list and the journal, and an undo of the job
    // brings it back.
    line(RenameText::LeftUnderTemporaryName.arg(PrintableText(PathDisplayText(original)),
                                                PrintableText(PathDisplayText(temporary))));
    mContext.Rows.SetRowFile(index, temporary);
}

bool TRenameRun::act(const TPlannedRename& plan, QString* error) {
    switch (mOptions.Mode) {
    case RenameMode::InPlace:
        return mFiles.MoveNoReplace(plan.Source, plan.Target, TFileActionKind::Rename, error);
    case RenameMode::CopyTo:
        return mFiles.CopyNoReplace(plan.Source, plan.Target, error);
    case RenameMode::MoveTo:
        return mFiles.MoveNoReplace(plan.Source, plan.Target, TFileActionKind::Move, error);
    }
    return false;
}

bool TRenameRun::followUps(const TPlannedRename& plan) {
    const QString shown = PathDisplayText(plan.Target);
    if (mOptions.Resize && !mSink.ShouldStop()) {
        QString error;
        const TResizeBox box = ResizeBoxOf(mOptions);
        bool resized = false;
        if (ResizesIntoNewJpeg(plan.Target)) {
            if (!resizeIntoNewJpeg(plan.Target, box)) {
                return false;
            }
        } else if (!ResizeImage(plan.Target, mOptions.Quality, box, &resized, &error)) {
            fail(QStringLiteral("Datei: ") + shown + QStringLiteral(" konnte nicht verkleinert werden !"));
            line(PrintableText(error));
            return false;
        } else if (resized) {
            mFiles.Record({TFileActionKind::ReplaceImage, {}, plan.Target});
        } else {
            line(RenameText::SmallEnough.arg(shown, ResizeBoxText(box)));
        }
    }
    if (mOptions.ExifFile && !mSink.ShouldStop()) {
        if (!mOptions.ExifAllInOne) {
            QString error;
            if (!mParts.WriteImageReport ||
                !mParts.WriteImageReport(plan.Target, plan.Target.parent_path(),
                                         ReportFormat(mOptions.ExifHtml), &error)) {
                fail(QStringLiteral("EXIF-Datei für ") + shown +
                     QStringLiteral(" konnte nicht geschrieben werden !"));
                line(PrintableText(error));
                return false;
            }
        } else {
            line(RenameText::ExtractPrefix + shown);
            if (mParts.AppendImageReport) {
                mParts.AppendImageReport(plan.Target, mCombinedReport, ReportFormat(mOptions.ExifHtml));
            }
        }
    }
    return true;
}

bool TRenameRun::resizeIntoNewJpeg(const fs::path& photo, const TResizeBox& box) {
    const QString shown = PathDisplayText(photo);
    if (mOptions.Mode == RenameMode::InPlace) {
        fail(RenameText::NotReplacedByJpeg.arg(PrintableText(shown)));
        return false;
    }
    const fs::path target = ResizedJpegName(photo);
    std::string jpeg;
    QString error;
    // A file of the JPEG's name (the JPEG of a pair, an earlier resize) is never replaced.
    if (!ResizedJpegOf(photo, mOptions.Quality, box, &jpeg, &error) ||
        !mFiles.WriteFile(target, QByteArray::fromStdString(jpeg), false, &error)) {
        fail(QStringLiteral("Datei: ") + shown + QStringLiteral(" konnte nicht verkleinert werden !"));
        line(PrintableText(error));
        return false;
    }
    line(RenameText::ResizedIntoJpeg.arg(PrintableText(shown), PrintableText(PathDisplayText(target))));
    return true;
}

bool TRenameRun::lastFolderKnown(const QString& whatIsSkipped) {
    if (!mLastFolder.empty()) {
        return true;
    }
    // Without a processed image there is no folder of the job; the program's current folder is none.
    line(QStringLiteral("Es wurde kein Bild verarbeitet: ") + whatIsSkipped +
         QStringLiteral(" wird nicht angelegt."));
    return false;
}

void TRenameRun::writeCombinedReport() {
    if (!lastFolderKnown(QStringLiteral("die EXIF-Datei"))) {
        return;
    }
    const QString name = mOptions.ExifFileName.trimmed() + QStringLiteral(".html");
    const fs::path file = mLastFolder / NativePath(name);
    QString error = NameRefusalText(name);
    if (!StaysInItsFolder(name) ||
        !mFiles.WriteFile(file, ProtocolFileBytes(mCombinedReport), false, &error)) {
        fail(QStringLiteral("Die EXIF-Datei ") + PathDisplayText(file) +
             QStringLiteral(" konnte nicht geschrieben werden !"));
        line(PrintableText(error));
        ++mResult.FailedSteps;
    }
}

void TRenameRun::writeDescription() {
    if (!lastFolderKnown(QStringLiteral("die Beschreibungsdatei"))) {
        return;
    }
    const QString name = mOptions.DescriptionFileName.trimmed();
    const fs::path file = mLastFolder / NativePath(name);
    QString error = NameRefusalText(name);
    if (!StaysInItsFolder(name) ||
        !mFiles.WriteFile(file, ProtocolFileBytes(mOptions.DescriptionText), false, &error)) {
        fail(QStringLiteral("Die Beschreibungsdatei ") + PathDisplayText(file) +
             QStringLiteral(" konnte nicht geschrieben werden !"));
        line(PrintableText(error));
        ++mResult.FailedSteps;
        return;
    }
    mDescriptionFile = file;
}

bool TRenameRun::pack() {
    const QString archive = ArchivePath(mOptions);
    line(QString());
    line(RenameText::PackingStarts);
    line(RenameText::ArchivePrefix + archive);
    mSink.SetStatusText(StatusPacking);

    TPackRequest request;
    request.Archive = NativePath(archive);
    request.MoveIntoZip = mOptions.MoveIntoZip;
    request.StorePaths = mOptions.StorePaths;
    request.Encrypt = mOptions.Encrypt;
    if (mOptions.Encrypt) {
        request.Password = mOptions.Password;
        request.Encryption = mOptions.ZipEncryption;
    }
    if (!mDescriptionFile.empty()) {
        request.Files.push_back(mDescriptionFile);
    }
    for (const TImageRow& row : mContext.Rows.Rows()) {
        if (row.Marked) {
            request.Files.push_back(RowFile(row));
        }
    }
    TPackProgress progress;
    progress.Progress = [this](int percent) {
        mSink.SetProgress(percent);
        mSink.ProcessPendingMessages();
    };
    progress.Cancel = [this] {
        return mSink.AbortRequested();
    };
    const TPackResult result = PackFiles(request, mFiles, progress);
    switch (result.Outcome) {
    case TPackOutcome::Cancelled:
        return false;
    case TPackOutcome::Failed:
        ++mResult.FailedSteps;
        mSink.PlayErrorSound();
        if (mParts.ShowError) {
            mParts.ShowError(RenameText::PackingFailed);
        }
        line(RenameText::PackingFailed);
        line(result.Error);
        break;
    case TPackOutcome::Packed:
        line(RenameText::Packed);
        for (const QString& error : result.DeleteErrors) {
            line(error);
        }
        mResult.FailedSteps += static_cast<int>(result.DeleteErrors.size());
        break;
    }
    mSink.SetProgress(0);
    return true;
}

} // namespace

TJobResult RunRenameJob(const RenameOptions& options, TJobContext& context, const TRenameJobParts& parts) {
    TRenameRun run(options, context, parts);
    return run.Run();
}
